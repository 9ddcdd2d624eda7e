#pragma once

class QMainWindow;

// The form is laid out for 640 x 640 pixels at the desktop's usual font; a
// larger font (a 150 % desktop) would cut its texts. Lets every control whose
// form size is too small for its text grow to fit it, and the window with
// them; at the usual font nothing changes. Run again after texts change.
void fitWindowToFont(QMainWindow &window);

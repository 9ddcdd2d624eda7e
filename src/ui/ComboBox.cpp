/*
 * Emits the signal before the base call, so directly connected slots can refill the list in time.
 */
#include "ComboBox.h"

ComboBox::ComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

void ComboBox::showPopup()
{
    emit popupAboutToBeShown();
    QComboBox::showPopup();
}

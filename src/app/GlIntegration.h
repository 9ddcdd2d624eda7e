#pragma once

// Qt on X11 loads its GL integration, and with it the system's GL driver,
// when a process makes its first window. The windows here draw with the
// raster engine only: left out, the first frame comes with about half the
// processor time. While an object of this class lives, a process that has no
// choice of its own in the environment gets none; Qt reads it once, at the
// first window, so the object can end once that exists, and programs started
// after it inherit the user's environment.
class GlIntegrationLeftOut {
public:
    GlIntegrationLeftOut();
    ~GlIntegrationLeftOut();
    GlIntegrationLeftOut(const GlIntegrationLeftOut &) = delete;
    GlIntegrationLeftOut &operator=(const GlIntegrationLeftOut &) = delete;

    static constexpr const char *VARIABLE = "QT_XCB_GL_INTEGRATION";

private:
    bool m_set = false;
};

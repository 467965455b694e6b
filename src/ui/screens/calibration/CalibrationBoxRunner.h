#pragma once

#include <functional>

namespace Linkora
{
class Modal;

/**
    Runs the calibration screens' boxes: through the main window, the one way any screen runs
    a box, or the box's own loop while there is no window. Tests answer boxes without a modal
    loop through a stand-in. Message thread.
*/
class CalibrationBoxRunner
{
public:
    using Runner = std::function<int (Modal&)>;

    /** Runs the box modally and answers its result. */
    static int run (Modal& box);

    /** Replaces how boxes are run (tests); an empty runner restores the real one. */
    static void setRunner (Runner runner);
};
} // namespace Linkora

// What the exchange engine and the link-test cycle need of their window. The window
// fills these in with widgets; tests fill them in with recorders. Nothing in the
// engine touches a widget.
#pragma once

#include <functional>
#include <string>

namespace taxi {

struct WindowHost {
    std::function<void(const std::string& caption)> setCaption;
    std::function<void(int position)> setProgress;  // 0..100
    // A modal message box with the error icon, owned by the window.
    std::function<void(const std::string& text, const std::string& caption)> showError;
    // The port dialog owned by the window: the chosen port, or 0 when the operator gave up.
    std::function<int()> runPortDialog;
    // Ends the window with result (the timer stops with it).
    std::function<void(int result)> endWindow;
    std::function<void(int ms)> pause;
    std::function<void()> startTimer;  // 55 ms
    std::function<void()> stopTimer;
    std::function<void()> redrawIndicator;
    std::function<void(const std::string& text)> setStatusText;
};

}  // namespace taxi

// Drives modal dialogs from inside a test: each step waits for the next modal window that
// matches it, then acts on it (types, clicks, reads it). A watchdog cancels whatever is still
// open when a step is not reached in time, so a fault shows as a failed test, never a hang.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ui/dialog_controls.h"

namespace taxi::testing {

// A message box as the operator saw it.
struct SeenMessage {
    std::string text;
    std::string caption;
    QMessageBox::Icon icon;
    bool operator==(const SeenMessage&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SeenMessage& m)
{
    return out << '"' << m.text << "\" / \"" << m.caption << "\" icon " << int(m.icon);
}

class ModalScript {
public:
    using Matcher = std::function<bool(QWidget*)>;
    using Action = std::function<void(QWidget*)>;

    explicit ModalScript(int stepTimeoutMs = 30000) : stepTimeoutMs_(stepTimeoutMs)
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
        sinceStep_.start();
    }

    // The next modal window that matches runs action.
    ModalScript& on(Matcher matcher, Action action)
    {
        steps_.push_back({std::move(matcher), std::move(action)});
        return *this;
    }

    // The next message box: recorded, then dismissed with OK.
    ModalScript& message()
    {
        return on(isMessageBox, [this](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            messages.push_back({box->text().toStdString(), box->windowTitle().toStdString(), box->icon()});
            box->accept();
        });
    }

    // The next window titled title: its digits field gets text, then OK.
    ModalScript& type(const std::string& title, const QString& text)
    {
        return on(titled(title), [text](QWidget* w) {
            auto* field = firstVisibleField(w);
            if (field) {
                field->selectAll();
                field->insert(text);
            }
            clickButton(w, controlName(DialogButton::OK));
        });
    }

    ModalScript& cancel(const std::string& title)
    {
        return on(titled(title), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    }

    bool finished() const { return steps_.empty(); }
    bool timedOut() const { return timedOut_; }

    static bool isMessageBox(QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; }
    static Matcher titled(const std::string& title)
    {
        return [title](QWidget* w) { return !isMessageBox(w) && w->windowTitle().toStdString() == title; };
    }
    static Matcher named(const char* objectName)
    {
        return [objectName](QWidget* w) { return w->objectName() == QLatin1String(objectName); };
    }
    static QLineEdit* firstVisibleField(QWidget* w)
    {
        for (auto* field : w->findChildren<QLineEdit*>())
            if (field->isVisible()) return field;
        return nullptr;
    }
    // The push button whose object name is name: controlName(DialogButton::OK), for one.
    static void clickButton(QWidget* w, const QString& name)
    {
        if (auto* button = w->findChild<QPushButton*>(name)) button->click();
    }

    std::vector<SeenMessage> messages;

private:
    struct Step {
        Matcher matcher;
        Action action;
    };

    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!steps_.empty() && w && w->isVisible() && w != handled_.data() && steps_.front().matcher(w)) {
            Step step = std::move(steps_.front());
            steps_.pop_front();
            handled_ = w;
            sinceStep_.restart();
            step.action(w);
            return;
        }
        if (sinceStep_.elapsed() > stepTimeoutMs_ && w) {
            timedOut_ = true;  // a window nobody expected, or one that never ended
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                messages.push_back({box->text().toStdString(), box->windowTitle().toStdString(), box->icon()});
            }
            if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
        }
    }

    int stepTimeoutMs_;
    QTimer timer_;
    QElapsedTimer sinceStep_;
    std::deque<Step> steps_;
    QPointer<QWidget> handled_;
    bool timedOut_ = false;
};

}  // namespace taxi::testing

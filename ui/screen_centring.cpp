#include "ui/screen_centring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace taxi {

namespace {

QScreen* targetScreen(const QWidget* window)
{
    if (const QWidget* owner = window->parentWidget())
        if (QScreen* screen = owner->window()->screen()) return screen;
    return QGuiApplication::primaryScreen();
}

// The frame the window system puts around the window. Before its first show the platform may
// not know it yet; the owner's frame is then the best guess, and none at all the last.
QMargins frameMargins(const QWidget* window)
{
    if (const QWindow* own = window->windowHandle(); own && !own->frameMargins().isNull()) return own->frameMargins();
    if (const QWidget* owner = window->parentWidget())
        if (const QWindow* ownerWindow = owner->window()->windowHandle()) return ownerWindow->frameMargins();
    return {};
}

void centreOnScreen(QWidget* window)
{
    QScreen* screen = targetScreen(window);
    if (!screen) return;
    // Set first, so that the move is measured in that screen's scale.
    if (QWindow* handle = window->windowHandle()) handle->setScreen(screen);
    const QRect area = screen->availableGeometry();
    const QSize outer = window->size().grownBy(frameMargins(window));
    // A window's position is that of its frame.
    window->move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

// Placing the window in its show event comes before the dialog's own placement, which a
// window that has been moved skips.
class CentreWhenShown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous()) centreOnScreen(static_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

void centreOnScreenWhenShown(QWidget* window) { window->installEventFilter(new CentreWhenShown(window)); }

}  // namespace taxi

#include "ui/message_boxes.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace taxi {

namespace {

// A box is centred on its owner, as the platform's message boxes are, once it has its final size
// (the message box sizes itself in its own show event). An owner not on screen yet (the main
// window during its start-up) will be centred on its screen, so the box is centred there.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        centreOnOwner();
    }

private:
    QRect ownerArea() const
    {
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (owner && owner->isVisible()) return owner->frameGeometry();
        QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    }

    void centreOnOwner()
    {
        const QRect area = ownerArea();
        if (area.isNull()) return;
        QMargins frame;
        if (const QWindow* handle = windowHandle()) frame = handle->frameMargins();
        const QSize outer = size().grownBy(frame);
        move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    }
};

void showBox(QWidget* owner, QMessageBox::Icon icon, const std::string& text, const std::string& caption)
{
    CentredBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

}  // namespace

void showErrorBox(QWidget* owner, const std::string& text, const std::string& caption)
{
    showBox(owner, QMessageBox::Critical, text, caption);
}

void showWarningBox(QWidget* owner, const std::string& text, const std::string& caption)
{
    showBox(owner, QMessageBox::Warning, text, caption);
}

void showPlainBox(QWidget* owner, const std::string& text, const std::string& caption)
{
    showBox(owner, QMessageBox::NoIcon, text, caption);
}

}  // namespace taxi

#include "ui/password_prompt.h"

#include <QLineEdit>

#include "forms/prompt_rules.h"
#include "ui/one_field_dialog.h"

namespace taxi {

std::optional<AccessPassword> runPasswordPrompt(QWidget* owner, const AccessPassword& shown, const std::string& caption)
{
    // Cut after the conversion, so the limit counts QString characters and not the bytes of UTF-8
    // text.
    const QString title = QString::fromStdString(caption.empty() ? std::string(ACCESS_PASSWORD_CAPTION) : caption)
                              .left(PROMPT_CAPTION_LIMIT);

    using enum OneFieldControl;
    OneFieldDialog dialog(owner);
    dialog.setCaption(title);
    dialog.setFieldLimit(NUMBER_FIELD, PASSWORD_DIGIT_LIMIT);
    dialog.showFieldSized(NUMBER_FIELD, PASSWORD_FIELD_WIDTH_CELLS);
    dialog.setFieldLabel(NUMBER_FIELD, title);
    QLineEdit* field = dialog.field(NUMBER_FIELD);
    // Masked: the password is neither shown nor echoed, though the field still opens with
    // the last confirmed one.
    field->setEchoMode(QLineEdit::Password);
    field->setText(QString::fromStdString(passwordFieldText(shown.value)));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The digit count keeps entries apart that have the same value: 0042 and 42 both give 42, but
    // with 4 and 2 digits.
    const PasswordEntry entry = readPasswordField(field->text().toStdString());
    return AccessPassword{entry.value, entry.digitCount};
}

}  // namespace taxi

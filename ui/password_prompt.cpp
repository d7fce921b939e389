#include "ui/password_prompt.h"

#include <QLineEdit>

#include "data/prompt_rules.h"
#include "link/request_frame.h"
#include "ui/one_field_dialog.h"
#include "ui/process_records.h"

namespace taxi {

int runPasswordPrompt(QWidget* owner, std::uint32_t* value, std::uint8_t* digitCount, const std::string& caption)
{
    std::uint32_t* const targetValue = value ? value : &accessPassword.value;
    std::uint8_t* const targetCount = digitCount ? digitCount : &accessPassword.digitCount;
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
    field->setText(QString::fromStdString(passwordFieldText(*targetValue)));
    dialog.setOkHandler([&] {
        const PasswordEntry entry = readPasswordField(field->text().toStdString());
        *targetValue = entry.value;
        *targetCount = entry.digitCount;
        return true;
    });
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace taxi

#include "ui/value_editors.h"

#include <QFontDatabase>
#include <QLineEdit>

#include "data/data_list.h"
#include "data/editor_rules.h"
#include "ui/message_boxes.h"
#include "ui/one_field_dialog.h"

namespace taxi {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }
std::string toUtf8(const QLineEdit* field) { return field->text().toStdString(); }

// The edited copy of the block after OK, nothing after Cancel.
std::optional<DeviceData> confirmed(OneFieldDialog& dialog, const DeviceData& edited)
{
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return edited;
}

}  // namespace

std::optional<DeviceData> runHeaderLineEditor(QWidget* owner, const DeviceData& block, int line)
{
    DeviceData edited = block;
    using enum OneFieldControl;
    OneFieldDialog dialog(owner);
    QLineEdit* field = dialog.field(TEXT_FIELD);
    // The same fixed font as the list, so the 24 columns look as they will on the receipt.
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    dialog.setFieldLimit(TEXT_FIELD, HEADER_LINE_FIELD_LIMIT);
    dialog.showFieldSized(TEXT_FIELD, HEADER_LINE_FIELD_CELLS);
    const QString caption = fromUtf8(headerLineEditorCaption(line));
    dialog.setCaption(caption);
    dialog.setFieldLabel(TEXT_FIELD, caption);
    field->setText(fromUtf8(headerLineFieldText(block, line)));
    dialog.setOkHandler([&] {
        storeHeaderLineField(edited, line, toUtf8(field));
        return true;
    });
    return confirmed(dialog, edited);
}

std::optional<DeviceData> runSwitchOnTimeEditor(QWidget* owner, const DeviceData& block, int line)
{
    DeviceData edited = block;
    const int entry = line - FIRST_TIME_LINE;
    using enum OneFieldControl;
    OneFieldDialog dialog(owner);
    QLineEdit* hours = dialog.field(NUMBER_FIELD);
    QLineEdit* minutes = dialog.field(SECOND_NUMBER_FIELD);
    dialog.setFieldLimit(NUMBER_FIELD, SWITCH_ON_TIME_FIELD_LIMIT);
    dialog.setFieldLimit(SECOND_NUMBER_FIELD, SWITCH_ON_TIME_FIELD_LIMIT);
    for (OneFieldControl id : {NUMBER_FIELD, SECOND_NUMBER_FIELD, HOURS_LABEL, MINUTES_LABEL})
        dialog.showAtTemplateSize(id);
    dialog.setFieldLabel(NUMBER_FIELD, QStringLiteral("час"));
    dialog.setFieldLabel(SECOND_NUMBER_FIELD, QStringLiteral("мин"));
    dialog.setCaption(fromUtf8(switchOnTimeEditorCaption(entry)));
    const auto texts = switchOnTimeFieldTexts(block, entry);
    hours->setText(fromUtf8(texts[0]));
    minutes->setText(fromUtf8(texts[1]));
    dialog.setOkHandler([&] {
        const SwitchOnTimeCheck check = storeSwitchOnTimeFields(edited, entry, toUtf8(hours), toUtf8(minutes));
        if (check == SwitchOnTimeCheck::STORED) return true;
        showErrorBox(&dialog, BAD_VALUE_TEXT, INPUT_ERROR_CAPTION);
        (check == SwitchOnTimeCheck::BAD_HOURS ? hours : minutes)->setFocus(Qt::OtherFocusReason);
        return false;
    });
    return confirmed(dialog, edited);
}

std::optional<DeviceData> runPulsesEditor(QWidget* owner, const DeviceData& block, int)
{
    DeviceData edited = block;
    using enum OneFieldControl;
    OneFieldDialog dialog(owner);
    QLineEdit* field = dialog.field(NUMBER_FIELD);
    dialog.setFieldLimit(NUMBER_FIELD, PULSES_FIELD_LIMIT);
    dialog.showFieldSized(NUMBER_FIELD, PULSES_FIELD_CELLS);
    const QString caption = QString::fromUtf8(PULSES_EDITOR_CAPTION);
    dialog.setCaption(caption);
    dialog.setFieldLabel(NUMBER_FIELD, caption);
    field->setText(fromUtf8(pulsesFieldText(block)));
    dialog.setOkHandler([&] {
        const std::optional<std::string> refusal = storePulsesField(edited, toUtf8(field));
        if (!refusal) return true;
        showErrorBox(&dialog, *refusal, INPUT_ERROR_CAPTION);
        return false;
    });
    return confirmed(dialog, edited);
}

}  // namespace taxi

#include "ui/value_editors.h"

#include <QFontDatabase>
#include <QLineEdit>

#include "data/data_list.h"
#include "data/editor_rules.h"
#include "ui/message_boxes.h"
#include "ui/one_field_dialog.h"
#include "ui/process_records.h"

namespace taxi {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }
std::string toUtf8(const QLineEdit* field) { return field->text().toStdString(); }

}  // namespace

int runHeaderLineEditor(QWidget* owner)
{
    const int line = selectedLine;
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
    field->setText(fromUtf8(headerLineFieldText(deviceData, line)));
    dialog.setOkHandler([&] {
        storeHeaderLineField(deviceData, line, toUtf8(field));
        return true;
    });
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int runSwitchOnTimeEditor(QWidget* owner)
{
    const int entry = selectedLine - FIRST_TIME_LINE;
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
    const auto texts = switchOnTimeFieldTexts(deviceData, entry);
    hours->setText(fromUtf8(texts[0]));
    minutes->setText(fromUtf8(texts[1]));
    dialog.setOkHandler([&] {
        const SwitchOnTimeCheck check = storeSwitchOnTimeFields(deviceData, entry, toUtf8(hours), toUtf8(minutes));
        if (check == SwitchOnTimeCheck::STORED) return true;
        showErrorBox(&dialog, BAD_VALUE_TEXT, INPUT_ERROR_CAPTION);
        (check == SwitchOnTimeCheck::BAD_HOURS ? hours : minutes)->setFocus(Qt::OtherFocusReason);
        return false;
    });
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int runPulsesEditor(QWidget* owner)
{
    using enum OneFieldControl;
    OneFieldDialog dialog(owner);
    QLineEdit* field = dialog.field(NUMBER_FIELD);
    dialog.setFieldLimit(NUMBER_FIELD, PULSES_FIELD_LIMIT);
    dialog.showFieldSized(NUMBER_FIELD, PULSES_FIELD_CELLS);
    const QString caption = QString::fromUtf8(PULSES_EDITOR_CAPTION);
    dialog.setCaption(caption);
    dialog.setFieldLabel(NUMBER_FIELD, caption);
    field->setText(fromUtf8(pulsesFieldText(deviceData)));
    dialog.setOkHandler([&] {
        const std::optional<std::string> refusal = storePulsesField(deviceData, toUtf8(field));
        if (!refusal) return true;
        showErrorBox(&dialog, *refusal, INPUT_ERROR_CAPTION);
        return false;
    });
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace taxi

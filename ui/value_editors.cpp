#include "ui/value_editors.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QTimer>

#include "data/block_fields.h"
#include "data/captions.h"
#include "forms/editor_rules.h"
#include "ui/message_boxes.h"
#include "ui/one_field_dialog.h"

namespace taxi {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }
std::string toUtf8(const QLineEdit* field) { return field->text().toStdString(); }

// The row and entry of a line the list opens an editor for.
FieldLine fieldLine(int line) { return *fieldOfLine(line); }

// The edited copy of the block after OK, nothing after Cancel.
std::optional<DeviceData> confirmed(OneFieldDialog& dialog, const DeviceData& edited)
{
    // The OK handler changes edited while exec() runs, so edited is a reference and is copied only
    // afterwards; a copy taken earlier would miss the typed value.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return edited;
}

// The one field of a header line or a number: its limit and width from the row, and the row's
// caption as the dialog's and as the field's label.
FieldLimitValidator* showCaptionedField(OneFieldDialog& dialog, OneFieldControl id, const FieldLine& at)
{
    FieldLimitValidator* limit = dialog.setFieldLimit(id, at.field->editor.fieldLimit);
    dialog.showFieldSized(id, at.field->editor.fieldCells);
    const QString caption = fromUtf8(editorCaption(*at.field, at.entry));
    dialog.setCaption(caption);
    dialog.setFieldLabel(id, caption);
    return limit;
}

// Once the field has taken the cut paste, the operator is told what did not fit.
void tellOfCutPastes(FieldLimitValidator* limit, QWidget* dialog)
{
    limit->cutPastes([dialog](int cut) {
        QTimer::singleShot(0, dialog,
                           [dialog, cut] { showWarningBox(dialog, headerLinePasteCutText(cut), WARNING_CAPTION); });
    });
}

// The refused character selected in the field, so that the operator sees which one it is.
void selectCharacter(QLineEdit* field, const std::string& character)
{
    const qsizetype at = field->text().indexOf(QString::fromStdString(character));
    field->setFocus(Qt::OtherFocusReason);
    if (at >= 0) field->setSelection(int(at), int(QString::fromStdString(character).size()));
}

}  // namespace

std::optional<DeviceData> runHeaderLineEditor(QWidget* owner, const DeviceData& block, int line)
{
    DeviceData edited = block;
    const FieldLine at = fieldLine(line);
    const int entry = at.entry;
    using enum OneFieldControl;
    OneFieldDialog dialog(owner);
    QLineEdit* field = dialog.field(TEXT_FIELD);
    // The same fixed font as the list, so the 24 columns look as they will on the receipt.
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    tellOfCutPastes(showCaptionedField(dialog, TEXT_FIELD, at), &dialog);
    field->setText(fromUtf8(headerLineFieldText(block, entry)));
    dialog.setOkHandler([&] {
        const std::optional<HeaderLineRefusal> refusal = storeHeaderLineField(edited, entry, toUtf8(field));
        if (!refusal) return true;
        showErrorBox(&dialog, refusal->text, INPUT_ERROR_CAPTION);
        selectCharacter(field, refusal->character);
        return false;
    });
    return confirmed(dialog, edited);
}

std::optional<DeviceData> runSwitchOnTimeEditor(QWidget* owner, const DeviceData& block, int line)
{
    DeviceData edited = block;
    const FieldLine at = fieldLine(line);
    const BlockField& row = *at.field;
    const int entry = at.entry;
    using enum OneFieldControl;
    OneFieldDialog dialog(owner);
    QLineEdit* hours = dialog.field(NUMBER_FIELD);
    QLineEdit* minutes = dialog.field(SECOND_NUMBER_FIELD);
    // Both fields take their limit from the same row, as one row describes the whole time.
    dialog.setFieldLimit(NUMBER_FIELD, row.editor.fieldLimit);
    dialog.setFieldLimit(SECOND_NUMBER_FIELD, row.editor.fieldLimit);
    for (OneFieldControl id : {NUMBER_FIELD, SECOND_NUMBER_FIELD, HOURS_LABEL, MINUTES_LABEL})
        dialog.showAtTemplateSize(id);
    dialog.setFieldLabel(NUMBER_FIELD, QStringLiteral("час"));
    dialog.setFieldLabel(SECOND_NUMBER_FIELD, QStringLiteral("мин"));
    dialog.setCaption(fromUtf8(editorCaption(row, entry)));
    // Element 0 is the hours and element 1 the minutes.
    const auto texts = switchOnTimeFieldTexts(block, row, entry);
    hours->setText(fromUtf8(texts[0]));
    minutes->setText(fromUtf8(texts[1]));
    dialog.setOkHandler([&] {
        // Both texts go in one call, and the single result names the field to correct.
        const SwitchOnTimeCheck check = storeSwitchOnTimeFields(edited, row, entry, toUtf8(hours), toUtf8(minutes));
        if (check == SwitchOnTimeCheck::STORED) return true;
        // Any result but STORED shows the same message; BAD_HOURS puts the focus on the hours,
        // anything else on the minutes.
        showErrorBox(&dialog, BAD_VALUE_TEXT, INPUT_ERROR_CAPTION);
        (check == SwitchOnTimeCheck::BAD_HOURS ? hours : minutes)->setFocus(Qt::OtherFocusReason);
        return false;
    });
    return confirmed(dialog, edited);
}

std::optional<DeviceData> runNumberEditor(QWidget* owner, const DeviceData& block, int line)
{
    DeviceData edited = block;
    const FieldLine at = fieldLine(line);
    const BlockField& row = *at.field;
    const int entry = at.entry;
    using enum OneFieldControl;
    OneFieldDialog dialog(owner);
    QLineEdit* field = dialog.field(NUMBER_FIELD);
    showCaptionedField(dialog, NUMBER_FIELD, at);
    field->setText(fromUtf8(numberFieldText(block, row, entry)));
    dialog.setOkHandler([&] {
        // An empty result means the number was stored; otherwise it holds the message to show, and
        // the handler returns false.
        const std::optional<std::string> refusal = storeNumberField(edited, row, entry, toUtf8(field));
        if (!refusal) return true;
        showErrorBox(&dialog, *refusal, INPUT_ERROR_CAPTION);
        return false;
    });
    return confirmed(dialog, edited);
}

}  // namespace taxi

#include "ui/tariff_editor.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

#include "data/data_list.h"
#include "forms/editor_rules.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_frames.h"
#include "ui/dialog_units.h"
#include "ui/screen_centring.h"
#include "ui/one_field_dialog.h"

namespace taxi {

namespace {

// Where the template puts each amount's field and label, in the order of TARIFF_AMOUNTS.
struct AmountRow {
    int fieldTop;
    int labelTop;
};
// Row i belongs to TARIFF_AMOUNTS[i]. An amount added there without a row here would still
// compile, but its field and label would both land at top 0.
constexpr std::array<AmountRow, TARIFF_AMOUNTS.size()> AMOUNT_ROWS = {{{29, 31}, {47, 51}, {67, 70}, {87, 90}}};

// Template 130: 186 x 138 dialog units, "MS Sans Serif" 8 pt, a modal frame with a close box.
class TariffEditor : public QDialog {
public:
    TariffEditor(QWidget* owner, const DeviceData& block, int tariff)
        : QDialog(owner, MODAL_FRAME), edited_(block), tariff_(tariff)
    {
        setFont(smallDialogFont());
        const DialogControls controls(this);
        setFixedSize(controls.units().size(186, 138));
        centreOnScreenWhenShown(this);

        QPushButton* ok = controls.button(DialogButton::OK, QStringLiteral("OK"), {7, 117, 50, 14});
        ok->setDefault(true);
        QPushButton* cancel = controls.button(DialogButton::CANCEL, QStringLiteral("Cancel"), {129, 117, 50, 14});
        connect(ok, &QPushButton::clicked, this, &TariffEditor::accept);
        connect(cancel, &QPushButton::clicked, this, &TariffEditor::reject);

        const TariffFieldTexts texts = tariffFieldTexts(edited_, tariff_);
        for (std::size_t i = 0; i < AMOUNT_ROWS.size(); ++i) {
            // The control ids run on from the first field's, so the third amount (i = 2) gets
            // FIRST_AMOUNT_FIELD + 2.
            const auto id = TariffEditorControl(controlId(TariffEditorControl::FIRST_AMOUNT_FIELD) + int(i));
            QLineEdit* field = controls.field(id, QString::fromUtf8(TARIFF_AMOUNTS[i].caption),
                                              {109, AMOUNT_ROWS[i].fieldTop, 70, 17});
            field->setText(QString::fromStdString(texts[i]));
            // Installed after the text is set, because the validator takes its starting length
            // from the text already in the field. An amount longer than the limit stays whole and
            // can still be shortened.
            limitField(field, TARIFF_FIELDS.editor.fieldLimit, true);
            fields_[i] = field;
        }
        for (std::size_t i = 0; i < AMOUNT_ROWS.size(); ++i)
            controls.label(QString::fromUtf8(TARIFF_AMOUNTS[i].caption), {7, AMOUNT_ROWS[i].labelTop, 86, 11});
        QLabel* note = controls.label(QStringLiteral("Значения тарифов вводятся в копейках"), {7, 7, 172, 11});
        note->setAlignment(Qt::AlignCenter);
        note->setFrameShape(QFrame::Box);

        setTabOrder(ok, cancel);
        setTabOrder(cancel, fields_[0]);
        // Links neighbouring pairs, so it stops one short of the last field.
        for (std::size_t i = 0; i + 1 < fields_.size(); ++i) setTabOrder(fields_[i], fields_[i + 1]);

        const QString caption = QString::fromStdString(editorCaption(TARIFF_FIELDS, tariff_));
        setWindowTitle(caption);
        setAccessibleName(caption);
    }

    const DeviceData& edited() const { return edited_; }

    // Reached by the OK button and by Enter. All the fields are read before the single store, and
    // the dialog then closes without refusing any entry.
    void accept() override
    {
        TariffFieldTexts texts;
        for (std::size_t i = 0; i < fields_.size(); ++i) texts[i] = fields_[i]->text().toStdString();
        storeTariffFields(edited_, tariff_, texts);
        QDialog::accept();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        queueFocusWithSelection(this, fields_[0]);
    }

private:
    DeviceData edited_;
    int tariff_;
    std::array<QLineEdit*, TARIFF_AMOUNTS.size()> fields_{};
};

}  // namespace

std::optional<DeviceData> runTariffEditor(QWidget* owner, const DeviceData& block, int line)
{
    // Turns the list line into a tariff index counted from 0: FIRST_TARIFF_LINE itself gives 0.
    // The line is not checked here, so the caller must pass one that belongs to a tariff.
    TariffEditor editor(owner, block, line - FIRST_TARIFF_LINE);
    if (editor.exec() != QDialog::Accepted) return std::nullopt;
    // edited() refers to a member of the local dialog; the return value is a copy, so it outlives
    // the dialog.
    return editor.edited();
}

}  // namespace taxi

// The yardstick of bench/startup.py: a bare Qt dialog of the port dialog's kind, shown modally
// until it is closed. Its start-up time and memory are what the program's are measured against.
//
// As it stands, its one button has a place typed in, so Qt looks up no font before the dialog is
// on screen. With --laid-out it holds what the port dialog holds (eight port choices, OK and
// Cancel) in Qt's layouts, which size the dialog by its font, as every dialog that fits its
// texts must: the font is looked up before the dialog shows, as the program's port dialog does.
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>

namespace {

void placeOneButton(QDialog& dialog)
{
    dialog.resize(270, 260);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setGeometry(180, 12, 80, 24);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
}

void layOutPortChoices(QDialog& dialog)
{
    auto* grid = new QGridLayout(&dialog);
    for (int n = 1; n <= 8; ++n)
        grid->addWidget(new QRadioButton(QStringLiteral("COM%1").arg(n)), (n - 1) % 4, (n - 1) / 4);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    grid->addWidget(ok, 0, 2);
    grid->addWidget(cancel, 1, 2);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool laidOut = argc > 1 && std::strcmp(argv[1], "--laid-out") == 0;
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("bare dialog"));
    if (laidOut)
        layOutPortChoices(dialog);
    else
        placeOneButton(dialog);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}

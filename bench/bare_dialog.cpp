// The yardstick of bench/startup.py: a bare Qt dialog of the port dialog's kind, shown modally
// until it is closed. Its start-up time and memory are what the program's are measured against.
#include <QApplication>
#include <QDialog>
#include <QPushButton>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("bare dialog"));
    dialog.resize(270, 260);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setGeometry(180, 12, 80, 24);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}

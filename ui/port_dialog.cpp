// placeholder: the port dialog is being written; until then no port is chosen.
#include "ui/port_dialog.h"

namespace taxi {

int runPortDialog(QWidget*) { return 0; }

}  // namespace taxi

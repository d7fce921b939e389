#include "ui/char_cell.h"

namespace taxi {

CharCell charCell;

}  // namespace taxi

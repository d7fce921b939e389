/*
 * Measures the window's font once, at construction, and places every control by that measure; an
 * empty object name or accessible name is left unset.
 */
#include "ui/dialog_controls.h"

namespace taxi {

DialogControls::DialogControls(QWidget* window) : window_(window), units_(window->font()) {}

void DialogControls::nameAndPlace(QWidget* control, const QString& objectName, const QString& name, QRect place) const
{
    if (!objectName.isEmpty()) control->setObjectName(objectName);
    if (!name.isEmpty()) control->setAccessibleName(name);
    control->setGeometry(units_.rect(place.x(), place.y(), place.width(), place.height()));
}

}  // namespace taxi

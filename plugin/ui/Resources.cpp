#include "plugin/ui/Resources.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void InitLintelResources() {
    Q_INIT_RESOURCE(lintel);
}

namespace lintel {

void RegisterResources() {
    static const bool registered = (InitLintelResources(), true);
    (void)registered;
}

}  // namespace lintel

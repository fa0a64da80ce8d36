#include "VXError.h"

void RaiseListIndexError(qsizetype index) {
    throw EVXError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

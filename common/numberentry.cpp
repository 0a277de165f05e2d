#include "common/numberentry.h"

#include "platform/grid/grid.h"

#include <QLineEdit>

namespace common {

platform::ui::EntryRule numberEntryRule(NumberKind kind) {
    return numberEntryRule([kind](const QString& entry) { return readTypedNumber(entry, kind); });
}

platform::ui::EntryRule numberEntryRule(std::function<TypedNumber(const QString&)> read) {
    return [read = std::move(read)](const QString& entry) {
        const TypedNumber n = read(entry);
        platform::ui::EntryReading reading(n.refusal);
        if (n.taken())
            reading.kept = n.text;
        reading.shown = asciiNumberChars(entry);
        return reading;
    };
}

void setNumberColumn(platform::Grid* grid, int c, NumberKind kind) {
    if (grid)
        grid->setColumnEntryRule(c, numberEntryRule(kind));
}

void setNumberBox(QLineEdit* box, NumberKind kind) { platform::ui::setEntryRule(box, numberEntryRule(kind)); }

}  // namespace common

// The game's sounds and music: synthesised by tools/gamesounds and written
// into the same bundle under the names the game plays them by.
#include "tools/gameassets/Families.h"
#include "tools/gamesounds/SoundFiles.h"

namespace gameassets {

void makeSounds(Output& out) {
    for (const gamesounds::SoundFile& file : gamesounds::gameSoundFiles()) out.sound(file);
}

}  // namespace gameassets

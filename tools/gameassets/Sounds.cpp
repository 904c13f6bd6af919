// The game's sounds and music: synthesised sample by sample and written with
// libsndfile into the same bundle. Not written yet; this family is where the
// effects (blast.wav, shoot.wav, spark.wav, footpath.wav, pickup.caf,
// powerReceived.caf, Flyby2.mp3) and the two tunes ("car racing background
// music.mp3", bgmusic.mp3) go, with their synthesiser in Synth.* beside it.
#include "tools/gameassets/Families.h"

namespace gameassets {

void makeSounds(Output&) {}

}  // namespace gameassets

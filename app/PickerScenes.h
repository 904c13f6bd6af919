#pragma once
// Demonstration scenes of the toolkit's pickers with sample data: the
// people picker over an address book of twenty-one people in vCard 2.1, 3.0
// and 4.0 ("ui-people-picker"), the image picker over a pictures folder of
// fourteen made-up photographs written for the scene and removed after it
// ("ui-image-picker"), and on a 768 × 1024 screen a popover from a button
// holding the people picker on one person's values ("ui-popover").
#include "app/SceneRegistry.h"

namespace app {

void registerPickerScenes(SceneRegistry& registry);

}  // namespace app

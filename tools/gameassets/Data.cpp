// The default score file the game copies into its documents folder on first
// start: ten names and ten distances, best first.
#include "tools/gameassets/Families.h"

namespace gameassets {

void makeData(Output& out) {
    static const int kKms[10] = {20, 15, 13, 12, 10, 9, 7, 6, 4, 1};
    core::Value::Array names, kms;
    for (int i = 0; i < 10; ++i) {
        names.emplace_back("Player" + std::to_string(i + 1));
        kms.emplace_back(std::to_string(kKms[i]) + " Kms");
    }
    out.plist("newScore.plist",
              core::Value(core::Value::Dictionary{{"bestName", core::Value(std::move(names))},
                                                  {"bestKms", core::Value(std::move(kms))}}));
}

}  // namespace gameassets

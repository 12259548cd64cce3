// The effects of option values on the rest of the engine. The option store
// knows no module; this is where the modules learn what the options ask.
#pragma once

namespace tolgar {

// Carries out the effect of a changed value.
void ApplyOption(int index);
// Hands the values the evaluation and the generator read to them; start-up
// calls it after the defaults are in place, and every change of one of them
// goes through ApplyOption, which calls it again.
void HandOptionValuesOn();

}  // namespace tolgar

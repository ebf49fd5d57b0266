/*
 * Base behaviour of a frame store. Clear resets the position and list before the frame fields, and
 * NewConnects gives lists that keep no Ids. The lookups and NewFreim answer null or 0; the found
 * form, GetFreimData and NewFreim also log that they were not overridden.
 */
#include "AISource.h"

namespace ie::kb {

void TAISource::Clear() {
    fPosition = 0;
    fList.clear();
    TAIFreimNamed::Clear();
}

IAIFreim TAISource::GetFreim(int64_t) { return nullptr; }

bool TAISource::GetFreim(int64_t, IAIFreim& found) {
    found = nullptr;
    NotOverridden("GetFreim", TLogTypeMessage::ltError);
    return false;
}

TRef<TAI_Connects> TAISource::NewConnects() { return MakeRef<TAI_Connects>(); }

TRef<IAIData> TAISource::GetFreimData(int64_t) {
    NotOverridden("GetFreimData", TLogTypeMessage::ltInformation);
    return nullptr;
}

int64_t TAISource::NewFreim(int64_t, int64_t) {
    NotOverridden("NewFreim", TLogTypeMessage::ltError);
    return 0;
}

}  // namespace ie::kb

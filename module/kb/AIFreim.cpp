/*
 * Implements the connection list that keeps Ids in order, and the base frame's lifecycle.
 * Construction and destruction call the AfterCreate and BeforeRelease hooks. Initialize runs
 * DoInitialize once, and Clear resets every field. Placeholders such as Reserved log a
 * not-overridden message through the frame's log callback.
 */
#include "AIFreim.h"

#include <utility>

#include "AISource.h"

namespace ie::kb {

TAIDateTime AINow() {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// An out-of-range index answers 0, the same as a stored Id of 0.
int64_t TAI_ConnectsList::GetItem(int32_t index) { return Valid(index) ? fIds[size_t(index)] : 0; }

int32_t TAI_ConnectsList::Add(int64_t id) {
    fIds.push_back(id);
    // Answers the index of the new entry, which is the count before the add.
    return int32_t(fIds.size()) - 1;
}

bool TAI_ConnectsList::Delete(int32_t index) {
    if (!Valid(index)) return false;
    fIds.erase(fIds.begin() + index);
    return true;
}

int32_t TAI_ConnectsList::IndexOf(int64_t id) {
    for (size_t i = 0; i < fIds.size(); ++i)
        if (fIds[i] == id) return int32_t(i);
    return -1;
}

bool TAI_ConnectsList::SetItem(int32_t index, int64_t id) {
    if (!Valid(index)) return false;
    fIds[size_t(index)] = id;
    return true;
}

bool TAI_ConnectsList::Insert(int32_t index, int64_t id) {
    // An index equal to the count appends: with 3 Ids, index 3 appends and index 4 fails.
    if (index < 0 || size_t(index) > fIds.size()) return false;
    fIds.insert(fIds.begin() + index, id);
    return true;
}

bool TAI_ConnectsList::Exchange(int32_t a, int32_t b) {
    if (!Valid(a) || !Valid(b)) return false;
    std::swap(fIds[size_t(a)], fIds[size_t(b)]);
    return true;
}

// Removes only the first matching Id; answers its former index, or -1 when the Id is absent.
int32_t TAI_ConnectsList::Remove(int64_t id) {
    int32_t i = IndexOf(id);
    if (i >= 0) Delete(i);
    return i;
}

// Called from the base constructor, so TAIFreim's own AfterCreate runs here, not a subclass
// override; the same holds for BeforeRelease in the destructor.
TAIFreim::TAIFreim() { AfterCreate(); }

TAIFreim::~TAIFreim() { BeforeRelease(); }

IAISource TAIFreim::GetSource() const { return fSource; }

void TAIFreim::SetSource(TAISource* source) { fSource = source; }

void TAIFreim::Clear() {
    fConnects = nullptr;
    fData = nullptr;
    fDateTimeCreate = TAIDateTime{};
    fId = 0;
    fInitialized = false;
    fSource = nullptr;
    fType = 0;
}

void TAIFreim::Finalize() {
    if (!fSource) {
        fConnects = nullptr;
        fData = nullptr;
    }
    fInitialized = false;
    Clear();
}

bool TAIFreim::Initialize() {
    if (fInitialized) return true;
    // The flag is set before DoInitialize runs, so a failed DoInitialize is not retried: the next
    // call answers true.
    fInitialized = true;
    return DoInitialize();
}

bool TAIFreim::Reserved() {
    NotOverridden("Reserved", TLogTypeMessage::ltError);
    return false;
}

// The four trailing values are accepted and ignored.
bool TAIFreim::SetFreim(int64_t id, int64_t type, TAIDateTime created, int64_t, int64_t, int64_t, int64_t) {
    fId = id;
    fType = type;
    fDateTimeCreate = created;
    return true;
}

bool TAIFreim::NotOverridden(const char* name, TLogTypeMessage type) const noexcept {
    const TFormatArg args[] = {TFormatArg(name)};
    return AddToLog(TLogGroupMessage::lgDataBase, type, "Функция \"%s\" не переопределена", args);
}

}  // namespace ie::kb

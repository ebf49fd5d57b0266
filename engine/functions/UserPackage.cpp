/*
 * Keeps a package's functions and its reasoners in step, so that each function is registered with
 * every reasoner in the package. Adding or removing either a function or a reasoner adds or
 * removes the matching pairings. CreateFunctions only fires OnCreateFunctions, and ResetFunctions
 * clears the functions before calling it.
 */
#include "functions/UserPackage.h"

#include <algorithm>

namespace ie {

TUserPackage::~TUserPackage() {
    // Loops over a copy because RemoveReasoner erases from fReasoners during the loop.
    for (IReasoner* r : std::vector<IReasoner*>(fReasoners)) RemoveReasoner(r);
}

void TUserPackage::CreateFunctions() {
    if (OnCreateFunctions) OnCreateFunctions(*this);
}

void TUserPackage::AddFunction(IUserFunction fn) {
    if (!fn) return;
    fFunctions.push_back(fn);
    for (IReasoner* r : fReasoners) fn->AddReasoner(r);
}

void TUserPackage::RemoveFunction(const IUserFunction& fn) {
    auto it = std::find(fFunctions.begin(), fFunctions.end(), fn);
    if (it == fFunctions.end()) return;
    // A copy is kept because fn may refer to the vector element that is about to be erased.
    IUserFunction keep = fn;
    fFunctions.erase(it);
    for (IReasoner* r : fReasoners) keep->RemoveReasoner(r);
}

void TUserPackage::ClearFunctions() {
    while (!fFunctions.empty()) RemoveFunction(IUserFunction(fFunctions.back()));
}

void TUserPackage::ResetFunctions() {
    ClearFunctions();
    CreateFunctions();
}

void TUserPackage::AddReasoner(IReasoner* r) {
    if (!r || std::find(fReasoners.begin(), fReasoners.end(), r) != fReasoners.end()) return;
    fReasoners.push_back(r);
    for (const IUserFunction& fn : fFunctions) fn->AddReasoner(r);
}

void TUserPackage::RemoveReasoner(IReasoner* r) {
    auto it = std::find(fReasoners.begin(), fReasoners.end(), r);
    if (it == fReasoners.end()) return;
    fReasoners.erase(it);
    for (const IUserFunction& fn : fFunctions) fn->RemoveReasoner(r);
}

}  // namespace ie

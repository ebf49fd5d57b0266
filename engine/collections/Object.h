// Root of the engine's plain (non-counted) objects: the class that string
// lists, linked lists and hash tables store as "object references" and may
// own. It gives every such object a virtual destructor and a class name
// for messages and default captions.
#pragma once

#include <functional>
#include <string>

namespace ie {

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() = default;

    // Name of the object's class as the engine shows it ("TGGraphNode").
    virtual std::string ClassName() const { return "TObject"; }
};

// Event with the sender as its only argument; an empty function is unassigned.
using TNotifyEvent = std::function<void(TObject* sender)>;

}  // namespace ie

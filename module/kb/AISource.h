// A source: a frame that stores other frames. The base answers the
// placeholders of every store operation; the database source fills them.
#pragma once

#include <vector>

#include "AIFreim.h"

namespace ie::kb {

class TAISource : public TAIFreimNamed {
public:
    const char* ClassName() const override { return "TAISource"; }

    // Resets the position counter, empties the list, then clears the frame.
    void Clear() override;
    virtual bool Open() { return true; }
    virtual int32_t Reserved3() { return 0; }
    // The interface form (`IAISource`): the frame with that Id, or none.
    virtual IAIFreim GetFreim(int64_t id);
    // The found form: whether the source holds the Id (and the frame).
    virtual bool GetFreim(int64_t id, IAIFreim& found);
    virtual TRef<TAI_Connects> NewConnects();
    virtual TRef<IAIData> GetFreimData(int64_t id);
    virtual int32_t Reserved4() { return 0; }
    virtual int32_t Reserved5() { return 0; }
    virtual int32_t Reserved6() { return 0; }
    // Adds a frame with the Id (0: the next automatic one) and type; answers
    // the Id, 0 on failure.
    virtual int64_t NewFreim(int64_t id, int64_t type);
    virtual int32_t Reserved7() { return 0; }
    virtual int32_t Reserved8() { return 0; }
    virtual int32_t Reserved9() { return 0; }
    virtual int32_t Reserved10() { return 0; }
    virtual int32_t Reserved11() { return 0; }
    virtual int64_t RegisterFreimType(const std::string& name) { return 0; }

    int32_t Position() const { return fPosition; }
    void SetPosition(int32_t p) { fPosition = p; }
    std::vector<IAIFreim>& List() { return fList; }
    std::string KindName;

protected:
    int32_t fPosition = 0;
    std::vector<IAIFreim> fList;
};

}  // namespace ie::kb

// The frame model of the knowledge base: frames, named frames, type frames
// and connection lists. A frame is identified by a 64-bit Id, has a type
// (the Id of its type frame), a creation time, connections to other frames
// and an optional data part. Frames are counted objects held through TRef.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "KbLog.h"
#include "values/Counted.h"

namespace ie {
class TVelXmlNode1;
}

namespace ie::kb {

// Creation times are kept to the millisecond, in UTC.
using TAIDateTime = std::chrono::sys_time<std::chrono::milliseconds>;
TAIDateTime AINow();
// "2026-12-13T14:05:00.123Z": how a frame's creation time is written in XML.
std::string AIDateTimeText(TAIDateTime t);
// Reads that form; false for any other text.
bool AIDateTimeFromText(const std::string& text, TAIDateTime& t);

class TAISource;

// The data part of a frame (no members are used by the knowledge base).
class IAIData : public TCounted {};

// A list of connected frame Ids and one 64-bit value.
class IAIConnects : public TCounted {
public:
    virtual int32_t GetCount() = 0;
    virtual int64_t GetItem(int32_t index) = 0;
    virtual int32_t Add(int64_t id) = 0;
    virtual bool Delete(int32_t index) = 0;
    virtual void Clear() = 0;
    virtual int32_t IndexOf(int64_t id) = 0;
    virtual bool SetItem(int32_t index, int64_t id) = 0;
    virtual int64_t GetValue() = 0;
    virtual bool Insert(int32_t index, int64_t id) = 0;
    virtual bool Exchange(int32_t a, int32_t b) = 0;
    virtual int32_t Remove(int64_t id) = 0;
    virtual void SetValue(int64_t value) = 0;
};

// The base connection list keeps no entries: its count is 0, adding does
// nothing and the list members answer 0 or false. Only the value is kept.
class TAI_Connects : public IAIConnects {
public:
    int32_t GetCount() override { return 0; }
    int64_t GetItem(int32_t) override { return 0; }
    int32_t Add(int64_t) override { return 0; }
    bool Delete(int32_t) override { return false; }
    void Clear() override {}
    int32_t IndexOf(int64_t) override { return 0; }
    bool SetItem(int32_t, int64_t) override { return false; }
    int64_t GetValue() override { return fValue; }
    bool Insert(int32_t, int64_t) override { return false; }
    bool Exchange(int32_t, int32_t) override { return false; }
    int32_t Remove(int64_t) override { return 0; }
    void SetValue(int64_t value) override { fValue = value; }

private:
    int64_t fValue = 0;
};

// The connection list the database source gives its frames: it keeps the
// Ids in order. Index errors answer false or -1, never raise.
class TAI_ConnectsList : public TAI_Connects {
public:
    int32_t GetCount() override { return int32_t(fIds.size()); }
    int64_t GetItem(int32_t index) override;
    int32_t Add(int64_t id) override;
    bool Delete(int32_t index) override;
    void Clear() override { fIds.clear(); }
    int32_t IndexOf(int64_t id) override;
    bool SetItem(int32_t index, int64_t id) override;
    bool Insert(int32_t index, int64_t id) override;
    bool Exchange(int32_t a, int32_t b) override;
    int32_t Remove(int64_t id) override;

    const std::vector<int64_t>& Ids() const { return fIds; }

private:
    bool Valid(int32_t index) const { return index >= 0 && size_t(index) < fIds.size(); }
    std::vector<int64_t> fIds;
};

class TAIFreim;
using IAIFreim = TRef<TAIFreim>;
using IAISource = TRef<TAISource>;

class TAIFreim : public TCounted {
public:
    TAIFreim();
    ~TAIFreim() override;

    // Construction ends with AfterCreate; destruction (the last reference,
    // `Release`) starts with BeforeRelease. Both do nothing here.
    virtual void AfterCreate() {}
    virtual void BeforeRelease() {}
    virtual void Hook() {}
    virtual void Clear();
    virtual void Finalize();
    // True at once when initialised; otherwise sets the flag and answers
    // DoInitialize.
    virtual bool Initialize();
    // A slot that subclasses fill; unfilled it reports "not overridden".
    virtual bool Reserved();
    virtual bool DoInitialize() { return true; }
    // Reads the frame from an element: "Id", "DateTimeCreate", "Type" and
    // the "Connect" children of "Connects". Clears the frame first; false
    // for a missing or unreadable element.
    virtual bool LoadFromXml(const TVelXmlNode1& node);
    virtual int32_t Reserved2() { return 0; }
    // Writes the frame into an element (the same children).
    virtual bool SaveToXml(TVelXmlNode1& node);

    // The interface members (`IAIFreim`).
    TRef<IAIConnects> GetConnects() const { return fConnects ? TRef<IAIConnects>(fConnects) : nullptr; }
    TRef<IAIData> GetData() const { return fData; }
    TAIDateTime GetDateTimeCreate() const { return fDateTimeCreate; }
    std::string GetIdText() const { return std::to_string(fId); }
    int64_t GetType() const { return fType; }
    IAISource GetSource() const;
    bool SetFreim(int64_t id, int64_t type, TAIDateTime created, int64_t = 0, int64_t = 0, int64_t = 0,
                  int64_t = 0);
    void SetDateTimeCreate(TAIDateTime t) { fDateTimeCreate = t; }
    void SetType(int64_t type) { fType = type; }
    void SetSource(TAISource* source);

    int64_t Id() const { return fId; }
    void SetId(int64_t id) { fId = id; }
    bool Initialized() const { return fInitialized; }
    // The frame's own type setter: ignored while the frame is initialised.
    void SetFreimType(int64_t type) {
        if (!fInitialized) fType = type;
    }
    void SetConnects(TRef<TAI_Connects> connects) { fConnects = std::move(connects); }
    const TRef<TAI_Connects>& Connects() const { return fConnects; }
    void SetData(TRef<IAIData> data) { fData = std::move(data); }
    const TAddToLog& LogCallback() const { return fAddToLog; }
    void SetLogCallback(TAddToLog log) { fAddToLog = std::move(log); }

    // Reports through the log callback; false when it is absent or fails.
    bool AddToLog(TLogGroupMessage group, TLogTypeMessage type, std::string_view text,
                  std::span<const TFormatArg> args = {}) const noexcept {
        return KbReport(fAddToLog, group, type, text, args);
    }
    // Logs "Функция \"%s\" не переопределена" for an operation a subclass
    // was meant to fill.
    bool NotOverridden(const char* name, TLogTypeMessage type) const noexcept;

    // The frame's class name, as log lines give it.
    virtual const char* ClassName() const { return "TAIFreim"; }

protected:
    TRef<TAI_Connects> fConnects;
    TRef<IAIData> fData;
    TAIDateTime fDateTimeCreate{};
    int64_t fId = 0;
    bool fInitialized = false;
    TAddToLog fAddToLog;
    TRef<TAISource> fSource;
    int64_t fType = 0;
};

class TAIFreimNamed : public TAIFreim {
public:
    const char* ClassName() const override { return "TAIFreimNamed"; }
    // The frame's elements, then "Description", "Name" and "Title".
    bool LoadFromXml(const TVelXmlNode1& node) override;
    bool SaveToXml(TVelXmlNode1& node) override;
    std::string Description, Name, Title;
};

class TAIType : public TAIFreim {
public:
    const char* ClassName() const override { return "TAIType"; }
};

}  // namespace ie::kb

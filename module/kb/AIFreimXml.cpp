// Frames to and from elements of the configuration XML model.
#include <QDateTime>
#include <QString>

#include "AIFreim.h"
#include "xml/XmlNode.h"

namespace ie::kb {

// Milliseconds since the epoch, read as UTC and written in ISO form with milliseconds and a zone
// suffix; for example a zero time gives 1970-01-01T00:00:00.000Z.
std::string AIDateTimeText(TAIDateTime t) {
    return QDateTime::fromMSecsSinceEpoch(t.time_since_epoch().count(), Qt::UTC)
        .toString(Qt::ISODateWithMs)
        .toStdString();
}

bool AIDateTimeFromText(const std::string& text, TAIDateTime& t) {
    // Text that QDateTime rejects, such as an empty string, answers false and leaves t unchanged.
    const QDateTime d = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    if (!d.isValid()) return false;
    t = TAIDateTime(std::chrono::milliseconds(d.toMSecsSinceEpoch()));
    return true;
}

bool TAIFreim::SaveToXml(TVelXmlNode1& node) {
    // Id, time and type are written on every save. Connections are written only when the frame has
    // a list, so a frame without one leaves an existing Connects element untouched.
    node.WriteInt64("Id", fId);
    node.WriteString("DateTimeCreate", AIDateTimeText(fDateTimeCreate));
    node.WriteInt64("Type", fType);
    if (fConnects) {
        IVelXmlNode1 connects = node.GetOrAddChild("Connects");
        // Written afresh: what the element held before is replaced.
        while (IVelXmlNode1 old = connects->ChildByName("Connect")) connects->RemoveChild(old.Get());
        const int32_t n = fConnects->GetCount();
        // Each connection becomes its own Connect child holding IdFreim, in list order.
        for (int32_t i = 0; i < n; ++i) connects->AddChild("Connect")->WriteInt64("IdFreim", fConnects->GetItem(i));
    }
    return true;
}

bool TAIFreim::LoadFromXml(const TVelXmlNode1& node) {
    // The frame keeps its kind of connection list across the Clear; a frame
    // without one gets a list when the element holds connections.
    TRef<TAI_Connects> connects = fConnects;
    // Clear also drops the source and the initialised flag, so a load loses both even when reading
    // fails.
    Clear();
    std::string created;
    int64_t id = 0, type = 0;
    TAIDateTime time{};
    // Any missing or unreadable field ends the load with false. The frame is left cleared, with no
    // connection list.
    if (!node.ReadInt64("Id", id) || !node.ReadString("DateTimeCreate", created) || !AIDateTimeFromText(created, time) ||
        !node.ReadInt64("Type", type))
        return false;
    fId = id;
    fDateTimeCreate = time;
    fType = type;
    const IVelXmlNode1 list = node.ChildByName("Connects");
    if (!list) {
        if (connects) connects->Clear();
        fConnects = connects;
        return true;
    }
    // A new list is a TAI_ConnectsList. A base TAI_Connects kept from before stores nothing, so
    // the Adds below are dropped.
    fConnects = connects ? connects : TRef<TAI_Connects>(MakeRef<TAI_ConnectsList>());
    fConnects->Clear();
    for (int i = 0; i < list->ChildCount(); ++i) {
        const IVelXmlNode1 c = list->ChildAt(i);
        // Children with other names are skipped. A Connect without a readable IdFreim fails the
        // whole load, keeping the entries read so far.
        if (c->Name() != "Connect") continue;
        int64_t target = 0;
        if (!c->ReadInt64("IdFreim", target)) return false;
        fConnects->Add(target);
    }
    return true;
}

bool TAIFreimNamed::SaveToXml(TVelXmlNode1& node) {
    // The base result is not checked; the base always answers true.
    TAIFreim::SaveToXml(node);
    node.WriteString("Description", Description);
    node.WriteString("Name", Name);
    node.WriteString("Title", Title);
    return true;
}

bool TAIFreimNamed::LoadFromXml(const TVelXmlNode1& node) {
    // Cleared first so a failed read leaves no old text; the && chain stops at the first missing
    // field.
    Description.clear();
    Name.clear();
    Title.clear();
    return TAIFreim::LoadFromXml(node) && node.ReadString("Description", Description) &&
           node.ReadString("Name", Name) && node.ReadString("Title", Title);
}

}  // namespace ie::kb

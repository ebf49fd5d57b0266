/*
 * Keeps the connection setting under the main form's node in the configuration and names the main
 * form's database file.
 */
#include "KbSetting.h"

#include "DataModule.h"
#include "KbConnection.h"
#include "xml/XmlNode.h"

namespace ie::kb {

// ExecutableFolder ends in "/", so the relative path is appended directly.
std::string MainFormDatabaseFile() { return ExecutableFolder() + "DataBase/RI_Vador.mdb"; }

std::string ReadConnectionSetting(TVelXmlNode1& formNode) {
    IVelXmlNode1 kb = formNode.GetOrAddChild("KnowledgeBase");
    std::string setting;
    // A missing or empty setting falls through to writing the default.
    if (kb->ReadString("ConnectionString", setting) && !setting.empty()) return setting;
    kb->WriteString("ConnectionString", kDefaultConnectionString);
    return kDefaultConnectionString;
}

void WriteConnectionSetting(TVelXmlNode1& formNode, const std::string& setting) {
    formNode.GetOrAddChild("KnowledgeBase")->WriteString("ConnectionString", setting);
}

}  // namespace ie::kb

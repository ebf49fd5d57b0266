// The knowledge base's place in the module's configuration document: the
// connection setting, kept as the text of "KnowledgeBase/ConnectionString"
// under the main form's node.
#pragma once

#include <string>

namespace ie {
class TVelXmlNode1;
}

namespace ie::kb {

// The database file the main form opens: "DataBase/RI_Vador.mdb" beside
// the executable.
std::string MainFormDatabaseFile();

// The setting under the node; when missing, the default is written there
// (so the configuration shows what can be changed) and answered.
std::string ReadConnectionSetting(TVelXmlNode1& formNode);
void WriteConnectionSetting(TVelXmlNode1& formNode, const std::string& setting);

}  // namespace ie::kb

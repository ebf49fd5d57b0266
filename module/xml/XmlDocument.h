// A configuration document: declaration (version, encoding) and one root
// element, read from and written to files in the encoding the declaration
// names (Windows-1251 unless it says otherwise). Text inside the program is
// UTF-8. Nothing here raises: failures answer false and are logged through
// the document's log callback.
#pragma once

#include <string>
#include <string_view>

#include "log/LogMessage.h"
#include "values/Counted.h"
#include "xml/XmlNode.h"

namespace ie {

class TVelXmlDocument1;
using IVelXmlDocument1 = TRef<TVelXmlDocument1>;

class TVelXmlDocument1 : public TCounted {
public:
    static constexpr std::string_view kDefaultEncoding = "Windows-1251";
    static constexpr std::string_view kDefaultVersion = "1.0";
    static constexpr std::string_view kRootName = "Config";

    // Sets the defaults and an empty root "Config"; loads `fileName` when
    // one is given (a missing file leaves the document empty).
    explicit TVelXmlDocument1(std::string fileName = {}, TAddToLog log = {});
    ~TVelXmlDocument1() override;

    const IVelXmlNode1& Root() const { return fRoot; }
    const std::string& Encoding() const { return fEncoding; }
    void SetEncoding(std::string encoding) { fEncoding = std::move(encoding); }
    const std::string& Version() const { return fVersion; }
    void SetVersion(std::string version) { fVersion = std::move(version); }
    const std::string& FileName() const { return fFileName; }
    void SetFileName(std::string name) { fFileName = std::move(name); }
    const TAddToLog& OnLog() const { return fLog; }
    void SetOnLog(TAddToLog log) { fLog = std::move(log); }

    // Loads `name`, or the document's file name when `name` is empty (an
    // empty document file name becomes `name`). False when the file cannot
    // be opened (no message), is not valid in its declared encoding or does
    // not scan; on a failed read the root is left empty.
    bool LoadFromFile(const std::string& name = {});
    // Reads declarations and the root element from text; answers whether
    // the root element was read.
    bool Parse(std::string_view text);
    // The declaration and the indented root element.
    std::string XmlText() const;
    // Writes XmlText and one more line break to `name` (or the document's
    // file name), in the document's encoding. The text goes to a temporary
    // file beside the target, which is then renamed over it, so a failed
    // write never damages the previous file. Missing folders are created.
    bool SaveToFile(const std::string& name = {}) const;

    // Sends a message through the log callback, when there is one.
    void Log(TLogGroupMessage group, TLogTypeMessage type, const std::string& text,
             const TLogArgs& args = {}) const;

protected:
    // Declarations other than the XML declaration; ignored.
    virtual void OnDeclaration(const TVelXmlNode1& declaration) {}

private:
    IVelXmlNode1 fRoot;
    std::string fEncoding;
    std::string fFileName;
    TAddToLog fLog;
    std::string fVersion;
};

}  // namespace ie

// Keeps a window's position and caption in a configuration element:
// "Left", "Top", "Width", "Height", "WindowState" (0 normal, 1 minimised,
// 2 maximised) and "Caption", each a child element.
#pragma once

#include "xml/XmlNode.h"

class QWidget;

namespace ie {

class TConfigForm {
public:
    TConfigForm(QWidget* form, IVelXmlNode1 node) : fForm(form), fNode(std::move(node)) {}

    const IVelXmlNode1& Node() const { return fNode; }
    void SetNode(IVelXmlNode1 node) { fNode = std::move(node); }

    // Applies each value that is present; false without an element.
    bool LoadPosition();
    // Writes the position unless the window is maximised, then always the
    // state and the caption; false without an element.
    bool SavePosition();

private:
    QWidget* fForm;  // not owned
    IVelXmlNode1 fNode;
};

}  // namespace ie

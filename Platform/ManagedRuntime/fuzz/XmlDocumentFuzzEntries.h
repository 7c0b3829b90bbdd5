#pragma once
// System.Xml's document reader's fuzz entry, shared by the libFuzzer program and by the GoogleTest
// that replays the committed corpus in the normal test build.
//
// Input: the text, as UTF-8. A text the reader accepts is walked whole (every node's name, kind,
// inner text and children, a few paths selected); one it refuses must raise XmlException with a
// line and position of at least 1 and leave the document empty.

#include <cstddef>
#include <cstdint>

int FuzzXmlDocumentOneInput(const uint8_t* data, size_t size);

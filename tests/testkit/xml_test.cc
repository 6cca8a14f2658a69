/*
 * Checks the tests' own XML reader with one small document and a list of malformed ones.
 */
#include "testkit/xml.h"

#include <gtest/gtest.h>

namespace vek::testing {
namespace {

TEST(XmlTest, ReadsElementsAttributesAndText) {
  std::string error;
  std::optional<XmlElement> root = ParseXml(
      "<?xml version=\"1.0\"?>\n<!-- c --><a x='1' y=\"&lt;&#65;&#x42;\"><b/>t&amp;u<b k=\"v\">"
      "</b></a>\n",
      &error);
  ASSERT_TRUE(root.has_value()) << error;
  EXPECT_EQ(root->name, "a");
  EXPECT_EQ(*root->Attribute("y"), "<AB");
  EXPECT_EQ(root->Attribute("z"), nullptr);
  // Text on both sides of a child element joins into one string; the children are kept apart from
  // it.
  EXPECT_EQ(root->text, "t&u");
  ASSERT_EQ(root->children.size(), 2u);
  EXPECT_EQ(FindAll(*root, "k", "v").size(), 1u);
}

TEST(XmlTest, RefusesDocumentsThatAreNotWellFormed) {
  // Without a DTD, XML knows five named entities and nbsp is not among them; the byte 0xFF cannot
  // occur in UTF-8.
  const char* cases[] = {
      "",
      "<a>",
      "<a></b>",
      "<a><b></a></b>",
      "<a x=1/>",
      "<a x=\"1\" x=\"2\"/>",
      "<a x=\"<\"/>",
      "<a>&nbsp;</a>",
      "<a>& b</a>",
      "<a/><b/>",
      "<a/>text",
      "<a><!-- x -- y --></a>",
      "<a>\x01</a>",
      "<a>\xff</a>",
      "<a>]]></a>",
      "<a x=\"1\"y=\"2\"/>",
      "<1a/>",
  };
  for (const char* c : cases) {
    std::string error;
    EXPECT_FALSE(ParseXml(c, &error).has_value()) << c;
    EXPECT_FALSE(error.empty()) << c;
  }
}

}  // namespace
}  // namespace vek::testing

// stratxml: loading, parse-error texts, the root, typed properties, and trees the same as TinyXML's.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <string>

#include "base/hexception.h"
#include "base/hresource.h"
#include "base/xml/Document.h"
#include "base/xml/Node.h"
#include "base/xml/Property.h"
#include "base/xml/XMLException.h"
#include "tests/TestPaths.h"
#include "tests/base/TempFolder.h"

using stratxml::Document;
using stratxml::Node;

namespace
{

// Resource names resolve inside the fixture folder while a test runs.
class XmlTest : public testing::Test
{
protected:
    // The old folder is read before it is replaced, because the working directory is shared by the
    // whole process. TearDown puts it back, also after the tests that move on to a TempFolder in
    // their own body.
    void SetUp() override
    {
        previous = stratum::Resource::getWorkingDirectory();
        stratum::Resource::setWorkingDirectory(testpaths::fixtures());
    }
    void TearDown() override { stratum::Resource::setWorkingDirectory(previous); }

    // The message without its "[file:line] " prefix.
    static std::string textOf(const stratum::_Exception& e)
    {
        // The first "] " ends the prefix, so "[Document.cpp:12] No root" gives "No root". A
        // message without that mark comes back whole.
        const std::string message = e.getMessage();
        const size_t end = message.find("] ");
        return end == std::string::npos ? message : message.substr(end + 2);
    }

private:
    stratum::String previous;
};

// Must have the same length as the line the parse error draws above and below the quoted text,
// since the message is compared as a whole.
const std::string kRuler(58, '-');

} // namespace

TEST_F(XmlTest, RootSkipsTheDeclarationAndComments)
{
    Document document("xml/valid.xml");
    EXPECT_EQ(document.getFileName(), "xml/valid.xml");
    Node* root = document.getRoot("dataset");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "dataset");
    // Names compare by exact case: "dataset" matches and "Dataset" does not.
    EXPECT_TRUE(*root == "dataset");
    EXPECT_TRUE(*root != stratum::String("Dataset"));
    // The same pointer is expected, not just an equal node, so callers may keep the root and ask
    // for it again.
    EXPECT_EQ(document.getRoot(), root);
}

TEST_F(XmlTest, ChildrenAreElementsOnlyAndTheSameEachTime)
{
    Document document("xml/valid.xml");
    Node* root = document.getRoot();
    Node* object = root->firstChild();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getName(), "object");
    // Asking twice must give the same object; pointers taken earlier stay usable while the
    // document exists.
    EXPECT_EQ(root->firstChild(), object);
    Node* image = object->nextSibling();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getName(), "image");
    EXPECT_EQ(image->nextSibling(), nullptr);
    EXPECT_EQ(image->firstChild(), nullptr);
}

TEST_F(XmlTest, PropertiesInOrder)
{
    Document document("xml/valid.xml");
    Node* object = document.getRoot()->firstChild();
    stratum::String names;
    // Everything is joined into one string, so a single comparison checks the names, the values,
    // their order and that none is missing or extra.
    for (stratxml::Property* p = object->firstProperty(); p != nullptr; p = p->next())
    {
        names += p->getName() + "=" + p->getValue() + ";";
    }
    EXPECT_EQ(names, "x=1.5;y=abc;flag=FALSE;zero=0;no=no;empty=;name=lower;name2=second;");
    // Pointer comparisons: walking the properties a second time hands out the same objects as the
    // first walk.
    EXPECT_EQ(object->firstProperty(), object->firstProperty());
    EXPECT_EQ(object->firstProperty()->next(), object->firstProperty()->next());
    EXPECT_EQ(document.getRoot()->firstProperty()->next(), nullptr);
}

TEST_F(XmlTest, TypedGetters)
{
    Document document("xml/valid.xml");
    Node* object = document.getRoot()->firstChild();
    // The fallback is for absent properties only. x reads as 1.5; y holds "abc", which is no
    // number, and gives 0 instead of 7; z does not exist and gives 7.
    EXPECT_FLOAT_EQ(object->getPropertyFloatOr("x", 7.0f), 1.5f);
    EXPECT_FLOAT_EQ(object->getPropertyFloatOr("y", 7.0f), 0.0f);
    EXPECT_FLOAT_EQ(object->getPropertyFloatOr("z", 7.0f), 7.0f);
    EXPECT_FLOAT_EQ(object->getPropertyFloat("x"), 1.5f);
    // "FALSE", "0" and the empty text read as false. "no" has no special meaning and reads as
    // true, as the two checks on it below show.
    EXPECT_FALSE(object->getPropertyBool("flag"));
    EXPECT_FALSE(object->getPropertyBool("zero"));
    EXPECT_FALSE(object->getPropertyBool("empty"));
    EXPECT_TRUE(object->getPropertyBool("no"));
    EXPECT_TRUE(object->getPropertyBoolOr("missing", true));
    EXPECT_TRUE(object->getPropertyBoolOr("no", false));
    EXPECT_EQ(object->getPropertyString("name"), "lower");
    // A property that is present but empty wins over the default. On the next line "Name" is
    // absent, because only the lower-case "name" exists, and so the default is returned.
    EXPECT_EQ(object->getPropertyStringOr("empty", "default"), "");
    EXPECT_EQ(object->getPropertyStringOr("Name", "default"), "default");
}

TEST_F(XmlTest, MissingRequiredPropertyNamesFileAndLine)
{
    Document document("xml/valid.xml");
    Node* object = document.getRoot()->firstChild();
    // "Name" differs from an existing property by case alone, so both names must fail in the same
    // way.
    for (const char* name : {"Name", "missing"})
    {
        SCOPED_TRACE(name);
        try
        {
            object->getPropertyBool(name);
            FAIL() << "no exception";
        }
        catch (const stratxml::_XMLException& e)
        {
            // The line number is the same for both names: an absent property has no line of its
            // own, so the message gives that of the element asked.
            EXPECT_EQ(textOf(e),
                      std::string("XML property doesn't exist: ") + name + ", in file xml/valid.xml, line 5");
            EXPECT_EQ(e.getType(), "XMLException");
        }
    }
    // The string and float getters without a default throw as well; only the Or forms put up with
    // a missing property.
    EXPECT_THROW(object->getPropertyString("nope"), stratxml::_XMLException);
    EXPECT_THROW(object->getPropertyFloat("nope"), stratxml::_XMLException);
}

TEST_F(XmlTest, ParseErrorQuotesTheLineWithRowAndColumn)
{
    try
    {
        // The "./" in the path is there on purpose: the message below must show the tidied name
        // 'xml/broken.xml'.
        Document document("xml/./broken.xml");
        FAIL() << "no exception";
    }
    catch (const stratxml::_XMLException& e)
    {
        EXPECT_EQ(textOf(e), "An error occcured parsing XML file 'xml/broken.xml': Error reading Attributes. "
                             "[row 3, column 17]\n" +
                                 kRuler + "\n<b attr=\"1\" <c/>\n" + kRuler);
        // textOf has cut the source prefix off above, so it is checked here by itself. rfind with
        // position 0 matches only at the very start of the message.
        EXPECT_EQ(std::string(e.getMessage()).rfind("[Document.cpp:", 0), 0u) << e.getMessage();
    }
}

namespace
{
// Returns an empty string when times is zero.
std::string repeated(const std::string& part, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
    {
        out += part;
    }
    return out;
}

// The result is balanced, with its innermost element at level depth: nested(2) is <a x="1"><a
// x="1"></a></a>.
std::string nested(int depth)
{
    return repeated("<a x=\"1\">", depth) + repeated("</a>", depth);
}
} // namespace

TEST_F(XmlTest, NestingTooDeepIsRefusedBeforeParsing)
{
    // 40000 open elements overflowed the stack inside the parser.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"unclosed.xml", repeated("<a>", 40000)},
        {"closed.xml", nested(Document::kMaxNesting + 1)},
        {"selfclosed.xml",
         repeated("<a>", Document::kMaxNesting) + "<b><c/></b>" + repeated("</a>", Document::kMaxNesting)},
        // A quote in a tag the parser does not take for an element must not hide the elements after it.
        {"strayquote.xml", "<r><'a>" + repeated("<a>", 1000)},
        {"quotedlt.xml", "<r v='" + repeated("<a>", 1000) + "'/>"},
    };
    // The bare file names below resolve inside this folder once it is the working directory. The
    // folder must stay alive for as long as documents are loaded from it.
    tarn::test::TempFolder folder;
    stratum::Resource::setWorkingDirectory(folder.path().c_str());
    // closed.xml is one level over the limit and selfclosed.xml passes it with b, the element
    // after kMaxNesting open ones. In quotedlt.xml the tags stand inside an attribute value, yet
    // the file is expected to be refused too.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        folder.write(c.name, c.text);
        const std::string path = c.name;
        try
        {
            Document document(path.c_str());
            // ADD_FAILURE does not leave the test, so the cases after a failing one still run;
            // FAIL would end the loop here.
            ADD_FAILURE() << "no exception";
        }
        catch (const stratxml::_XMLException& e)
        {
            const std::string message = e.getMessage();
            // Searched for and not compared whole, because the message also carries the source
            // prefix.
            EXPECT_NE(message.find("An error occcured parsing XML file '" + path + "': elements nest deeper than " +
                                   std::to_string(Document::kMaxNesting) + " levels"),
                      std::string::npos)
                << message;
        }
    }
}

// TinyXML looks each attribute up among those before it: 100,000 attributes on one element took 40 s. An element
// past the bound is refused, with its line, before TinyXML sees the text; one at the bound still reads.
TEST_F(XmlTest, AnElementWithTooManyAttributesIsRefusedWithItsLine)
{
    // Builds attributes with distinct names, since a repeated name is an error in XML by itself.
    // The values alternate between "x>y" and "=", so that a count which ends the tag at any '>' or
    // counts each '=' comes out wrong: attributes(2) is a0="x>y" a1="=".
    auto attributes = [](int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
        {
            text += " a" + std::to_string(i) + "=\"" + (i % 2 == 0 ? "x>y" : "=") + "\"";
        }
        return text;
    };
    tarn::test::TempFolder folder;
    stratum::Resource::setWorkingDirectory(folder.path().c_str());
    folder.write("crowded.xml", "<r>\n<ok" + attributes(Document::kMaxAttributes) + "/>\n<e" + attributes(100000) +
                                    "/>\n</r>");
    try
    {
        Document document("crowded.xml");
        // Not fatal, so the second half, the document at the bound, is still tested.
        ADD_FAILURE() << "no exception";
    }
    catch (const stratxml::_XMLException& e)
    {
        const std::string message = e.getMessage();
        EXPECT_NE(message.find("An error occcured parsing XML file 'crowded.xml': the element at line 3 has more than " +
                               std::to_string(Document::kMaxAttributes) + " attributes"),
                  std::string::npos)
            << message;
    }
    // The element at the bound again, this time without the crowded one, so the document must
    // load. Counting its properties shows that none was dropped on the way.
    folder.write("full.xml", "<r>\n<ok" + attributes(Document::kMaxAttributes) + "/>\n</r>");
    Document document("full.xml");
    int count = 0;
    for (stratxml::Property* property = document.getRoot()->firstChild()->firstProperty(); property != nullptr;
         property = property->next())
    {
        ++count;
    }
    EXPECT_EQ(count, Document::kMaxAttributes);
}

TEST_F(XmlTest, NestingDepthCountsOnlyElements)
{
    // At the limit, and shallow documents whose comments, sections, declarations and self-closed or
    // closed elements would read deep if each '<' opened an element.
    const std::string many = repeated("<a>", 1000);
    const struct
    {
        const char* name;
        std::string text;
        // Elements directly under the root. siblings.xml has 1000 pairs and so 2000 of them;
        // comment.xml and cdata.xml have one each, as the 1000 tags inside the comment or section
        // are only text. In quoted.xml the '>' and '/>' inside values must not end the tag.
        int children;
    } cases[] = {
        {"limit.xml", nested(Document::kMaxNesting), 1},
        {"siblings.xml", "<r>" + repeated("<a></a><b/>", 1000) + "</r>", 2000},
        {"comment.xml", "<?xml version=\"1.0\"?><!DOCTYPE r><r><!-- " + many + " --><a/></r>", 1},
        {"cdata.xml", "<r><a><![CDATA[" + many + "]]></a></r>", 1},
        {"quoted.xml", "<r>" + repeated("<a v=\"x>y\" w='/>'>1</a>", 1000) + "</r>", 1000},
    };
    tarn::test::TempFolder folder;
    stratum::Resource::setWorkingDirectory(folder.path().c_str());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        folder.write(c.name, c.text);
        // A refusal would throw here, outside any try block, and fail the test. limit.xml thereby
        // shows that exactly kMaxNesting levels are accepted.
        Document document(c.name);
        int children = 0;
        for (Node* child = document.getRoot()->firstChild(); child != nullptr; child = child->nextSibling())
        {
            ++children;
        }
        EXPECT_EQ(c.children, children);
    }
}

TEST_F(XmlTest, EmptyFileHasNoRowToQuote)
{
    try
    {
        Document document("xml/empty.xml");
        FAIL() << "no exception";
    }
    catch (const stratxml::_XMLException& e)
    {
        // The whole text is compared, so nothing may follow TinyXML's description: no row, no
        // column and no ruler.
        EXPECT_EQ(textOf(e), "An error occcured parsing XML file 'xml/empty.xml': Error document empty.");
    }
}

TEST_F(XmlTest, DocumentWithoutElementsHasNoRoot)
{
    // Loading succeeds and stands outside the try block; the missing root is reported only when it
    // is asked for.
    Document document("xml/declaration.xml");
    try
    {
        document.getRoot();
        FAIL() << "no exception";
    }
    catch (const stratxml::_XMLException& e)
    {
        EXPECT_EQ(textOf(e), "No root node found in XML file 'xml/declaration.xml'!");
    }
}

TEST_F(XmlTest, WrongRootTypeThrowsOnlyOnTheFirstCall)
{
    Document document("xml/valid.xml");
    try
    {
        // The type is checked on this call, the first one, and the mismatch throws.
        document.getRoot("chapter");
        FAIL() << "no exception";
    }
    catch (const stratxml::_XMLException& e)
    {
        EXPECT_EQ(textOf(e), "Root node type is not 'chapter' in XML file 'xml/valid.xml'!");
    }
    // The failed call has already found the root. From then on it is returned without a look at
    // the type, so "anything" brings back the dataset element. Code that catches the exception
    // can't rely on a second call to check again.
    Node* root = document.getRoot("anything");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "dataset");
}

TEST_F(XmlTest, MissingFileIsAResourceOpenFailure)
{
    try
    {
        // A missing file is reported by the resource layer with its own exception type, so
        // handlers for XML errors and for absent files can be told apart.
        Document document("xml/missing.xml");
        FAIL() << "no exception";
    }
    catch (const stratum::_FileCouldNotOpenException& e)
    {
        // Only the start is compared, as more text may follow the first sentence.
        EXPECT_EQ(textOf(e).rfind("'xml/missing.xml' could not be opened!", 0), 0u) << e.getMessage();
        EXPECT_EQ(e.getType(), "FileCouldNotOpenException");
    }
}

namespace
{
// "name@line{attribute=value,...}[children]" for every element from node on, and its siblings.
std::string dump(Node* node)
{
    // Siblings are walked by the loop and children by recursion; a null node gives an empty
    // string, which ends the recursion. <r a="1"><c/></r> on one line becomes r@1{a=1,}[c@1{}[]].
    // The overload for TinyXML must keep to the same format, because the two strings are compared.
    std::string out;
    for (; node != nullptr; node = node->nextSibling())
    {
        out += std::string(node->getName()) + "@" + std::to_string(node->getLine()) + "{";
        for (stratxml::Property* p = node->firstProperty(); p != nullptr; p = p->next())
        {
            out += std::string(p->getName()) + "=" + std::string(p->getValue()) + ",";
        }
        out += "}[" + dump(node->firstChild()) + "]";
    }
    return out;
}

std::string dump(const TiXmlNode* node)
{
    std::string out;
    for (; node != nullptr; node = node->NextSibling())
    {
        // TinyXML's tree also holds text, comments and declarations. ToElement returns null for
        // those, and they are skipped because stratxml hands out elements only.
        const TiXmlElement* element = node->ToElement();
        if (element == nullptr)
        {
            continue;
        }
        out += std::string(element->Value()) + "@" + std::to_string(element->Row()) + "{";
        for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
        {
            out += std::string(a->Name()) + "=" + a->Value() + ",";
        }
        out += "}[" + dump(element->FirstChild()) + "]";
    }
    return out;
}
} // namespace

// Documents are read by a quick pass over the common form and by TinyXML otherwise; either way each element,
// its line and its attributes must be TinyXML's, and what TinyXML refuses must be refused.
TEST_F(XmlTest, TreesAreTinyXmlsForEveryDocument)
{
    // Line ends come as \n, \r\n, \n\r and a lone \r, which decide the line numbers. Character
    // references appear with and without a declared encoding, because TinyXML turns &#233; into
    // two bytes in a UTF-8 document and into one otherwise. One seed has a second element after
    // the root, which both dumps include.
    const std::string seeds[] = {
        "<r a=\"1\" b='two'><c x=\"&amp;&lt;&gt;&quot;&apos;\"/>\n  <d>text &amp; more</d><!-- c --></r>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<r v=\"&#233;&#x4E2D;&#65;\">caf\xC3\xA9<e "
        "n=\"\xE4\xB8\xAD\"/></r>",
        "<r v=\"&#233;&#x41;\"/>",
        "\xEF\xBB\xBF<r>\n\r<a/>\r\n<b/>\r<c/>\n\n<d/></r>",
        "<?xml version='1.0'?><!-- first --><r><a b = \"1\"\tc\n=\n'2'/></r><s/>\n",
        "<r><a>1</a ><b></b\n></r>  ",
        "<r a=\"1\"b=\"2\"><x.y-z:w _q=\"v\"/></r>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r v=\"&#233;\">\xE9</r>",
        "<r><![CDATA[<x>]]><!DOCTYPE q></r>",
        "<r v=\"a&b\" w=unquoted/>",
        // UTF-8 sequences cut off by the end of the text.
        "<?xml version=\"1.0\"?><r a=\"1\">\xE9",
        "<?xml version=\"1.0\"?><r a=\"\xF0\x9F",
    };
    // Bytes that matter to XML, line ends and UTF-8.
    const std::string alphabet = std::string("<>/\"'&#;=!?-x1a \n\r\t") + "\xC3\xA9\xEF\xBB\xBF\x80\xF5" + '\0';
    tarn::test::TempFolder folder;
    stratum::Resource::setWorkingDirectory(folder.path().c_str());
    // The fixed seed makes every run produce the same texts, so a failure can be repeated. One
    // more or one less draw anywhere in the loop changes all texts after it.
    std::mt19937 random(46);
    int compared = 0;
    for (int round = 0; round < 4000; ++round)
    {
        // The first pass over the seeds leaves them unedited; after that each round takes its seed
        // in turn and changes it.
        std::string text = seeds[round % std::size(seeds)];
        if (round >= static_cast<int>(std::size(seeds)))
        {
            const int edits = 1 + static_cast<int>(random() % 3);
            // An erase can leave the text empty, and the modulo by its size below would then
            // divide by zero.
            for (int e = 0; e < edits && !text.empty(); ++e)
            {
                // The position is below the size, so an insertion lands before an existing byte
                // and never at the very end.
                const std::size_t at = random() % text.size();
                const char c = alphabet[random() % alphabet.size()];
                switch (random() % 3)
                {
                case 0:
                    text.insert(at, 1, c);
                    break;
                case 1:
                    text.erase(at, 1);
                    break;
                default:
                    text[at] = c;
                }
            }
        }
        // Unprintable bytes are shown escaped, so the text of a failing round can be read from the
        // output.
        SCOPED_TRACE(testing::PrintToString(text));
        // Removed first: a file truncated and written again is flushed to disk on close.
        std::filesystem::remove(folder.path("doc.xml"));
        folder.write("doc.xml", text);
        // TinyXML is given the text as the resource reader gives it, with zeros after it as the document does: an
        // unfinished UTF-8 sequence at the end takes TinyXML past the terminator.
        std::string read = stratum::Resource::readText("doc.xml", "");
        read.append(4, '\0');
        TiXmlDocument tiny;
        // Parse takes a C string, so a zero byte that an edit put into the text ends it there for
        // TinyXML.
        tiny.Parse(read.c_str());
        try
        {
            Document document("doc.xml");
            // The document has loaded, so TinyXML must have accepted the text too. This and the
            // next check end the whole test at the first difference.
            ASSERT_FALSE(tiny.Error()) << tiny.ErrorDesc();
            // getRoot throws when there is no element, which leads to the handler below.
            // FirstChild may be a declaration or a comment; dump passes over it.
            ASSERT_EQ(dump(document.getRoot()), dump(tiny.FirstChild()));
            ++compared;
        }
        catch (const stratxml::_XMLException& e)
        {
            const std::string message = e.getMessage();
            if (!tiny.Error())
            {
                // Only the nesting limit and a missing root refuse what TinyXML reads.
                EXPECT_TRUE(message.find("nest deeper") != std::string::npos ||
                            message.find("No root node") != std::string::npos)
                    << message;
            }
            else
            {
                // TinyXML refused the text as well, and its own description must reach the caller
                // inside the message.
                EXPECT_NE(message.find(tiny.ErrorDesc()), std::string::npos) << message;
            }
        }
    }
    // The mutations keep enough documents whole for the comparison to mean something.
    EXPECT_GT(compared, 800);
}

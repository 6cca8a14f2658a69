// The language server in-process, through the test client: the protocol's manners with the exact
// answers, and each feature on small command files.
#include "lsp/server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/posix_platform.h"
#include "instructions/dispatch.h"
#include "testkit/builder.h"
#include "testkit/lsp/client.h"
#include "testkit/memory_platform.h"
#include "testkit/process.h"

namespace vek::lsp {
namespace {

using testing::At;
using ::testing::ElementsAre;
using testing::LspClient;
using testing::TextDocument;

// It lies in /w, the directory the fixture fills, but the file itself is not there until a test
// adds it; until then the document exists only as the client's buffer.
constexpr std::string_view kUri = "file:///w/JOBS.DAT";

Json Parsed(std::string_view text) { return Json::parse(text); }

// The params are spliced in as JSON text, not as a value, so a test can pass null or a nesting too
// deep to build as a Json. Nothing is escaped here: the method must hold no quotes.
std::string Request(int id, std::string_view method, std::string_view params = "{}") {
  return FrameMessage("{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"method\":\"" +
                      std::string(method) + "\",\"params\":" + std::string(params) + "}");
}

// Without an id there is nothing to answer to, so a test expects no error for it even where a
// request would be refused.
std::string Notification(std::string_view method, std::string_view params = "{}") {
  return FrameMessage("{\"jsonrpc\":\"2.0\",\"method\":\"" + std::string(method) +
                      "\",\"params\":" + std::string(params) + "}");
}

// The keys stand in alphabetical order because the answers are compared as the text dump() gives.
// The id is JSON text as well: "1", "null", or "\"six\"" with its quotes.
std::string ErrorAnswer(std::string_view id, int code, std::string_view message) {
  return "{\"error\":{\"code\":" + std::to_string(code) + ",\"message\":\"" + std::string(message) +
         "\"},\"id\":" + std::string(id) + ",\"jsonrpc\":\"2.0\"}";
}

// Each test gets a new server behind the client and a file system in memory with one scenery, one
// subdirectory and one library file. Exchange sends raw bytes and compares text, for the protocol
// itself; the features go through the client's own calls after Start.
class ServerTest : public ::testing::Test {
 protected:
  // The client already holds the file system when these files are added. Tests go on adding and
  // replacing files later, and the server sees them.
  ServerTest() {
    fs.AddFile("/w/A.SCN", SmallScenery());
    fs.AddDirectory("/w/SUB");
    fs.AddFile("/w/SUB/HANGAR.LIB", "x");
  }
  // What the server sends for the bytes, each message as its JSON text.
  std::vector<std::string> Exchange(const std::string& bytes) {
    std::vector<std::string> sent;
    for (const Json& message : client.SendBytes(bytes)) sent.push_back(message.dump());
    return sent;
  }
  // Needed before any feature is used, since the server refuses requests until it is initialized.
  // Tests that look at the result call Initialize themselves.
  void Start(Json capabilities = Json::object()) { client.Initialize(std::move(capabilities)); }

  // Must stay declared before the client, which is built from it: members are initialized in the
  // order of their declaration.
  MemoryFileSystem fs;
  LspClient client{fs};
};

// One server is led through its whole life here: not initialized, running, shut down, exited. The
// order of the steps matters, since the same request is answered differently in each state.
TEST_F(ServerTest, ProtocolManners) {
  // Before initialize a request is refused and a notification dropped.
  EXPECT_THAT(Exchange(Request(1, "textDocument/hover") + Notification("textDocument/didOpen")),
              ElementsAre(ErrorAnswer("1", -32002, "the server is not initialized yet")));
  const Json result = client.Initialize();
  EXPECT_EQ(result["capabilities"]["positionEncoding"], "utf-16");
  // Change kind 2 is incremental sync. With includeText false a save carries no text, so the
  // server has to read the file again to know what was saved.
  EXPECT_EQ(result["capabilities"]["textDocumentSync"],
            Parsed(R"({"openClose":true,"change":2,"save":{"includeText":false}})"));
  EXPECT_EQ(result["serverInfo"], Parsed(R"({"name":"vek-lsp","version":"02"})"));
  // The cases share the running server, and none of them may change its state. The id is echoed
  // where it can be read and is null otherwise: the message cut off after "id":4 cannot be parsed
  // at all, and [5] is no valid id.
  const std::string cases[][2] = {
      {Request(2, "initialize"), ErrorAnswer("2", -32600, "the server is initialized already")},
      {Request(3, "no/such"), ErrorAnswer("3", -32601, "no such method: no/such")},
      {FrameMessage("{\"jsonrpc\":\"2.0\",\"id\":4,"),
       ErrorAnswer("null", -32700, "the message is no JSON")},
      {FrameMessage("[1,2]"), ErrorAnswer("null", -32600, "the message is no object")},
      {FrameMessage(R"({"jsonrpc":"2.0","id":[5],"method":"shutdown"})"),
       ErrorAnswer("null", -32600, "the method must be a text and the id a number or a text")},
      {FrameMessage(R"({"jsonrpc":"2.0","id":"six"})"),
       ErrorAnswer("\"six\"", -32600, "the message has no method")},
      {Request(7, "textDocument/hover",
               R"({"textDocument":{"uri":"file:///x"},"position":{"line":0,"character":0}})"),
       ErrorAnswer("7", -32602, "the document file:///x is not open")},
      // An answer to nothing, and notifications the server does not know: nothing to say.
      {FrameMessage(R"({"jsonrpc":"2.0","id":99,"result":null})") + Notification("$/setTrace") +
           Notification("workspace/didChangeConfiguration"),
       ""},
  };
  for (const auto& [bytes, answer] : cases) {
    const std::vector<std::string> sent = Exchange(bytes);
    // An empty answer stands for no message at all, not for a message with empty text.
    EXPECT_EQ(sent, answer.empty() ? std::vector<std::string>{} : std::vector<std::string>{answer})
        << bytes;
  }
  // A broken header is skipped, and what follows answered.
  EXPECT_THAT(Exchange("Content-Length: 9x\r\n\r\n{}" + Request(8, "no/such")),
              ElementsAre(ErrorAnswer("8", -32601, "no such method: no/such")));
  // The broken header goes to the log and not to the client, as it belongs to no request that
  // could be answered.
  EXPECT_EQ(client.log, "vek-lsp: skipped bytes with no Content-Length header before them\n");
  // A request cancelled by a message that came with it is answered as cancelled.
  EXPECT_THAT(Exchange(Request(9, "shutdown") + Notification("$/cancelRequest", R"({"id":9})")),
              ElementsAre(ErrorAnswer("9", -32800, "the request was cancelled")));
  EXPECT_FALSE(client.server().exited());
  // The result for request 10 shows that the cancelled shutdown of request 9 had no effect. From
  // here on a request is refused because of the state, before its parameters matter: request 11
  // has none that would fit.
  EXPECT_THAT(Exchange(Request(10, "shutdown", "null") + Request(11, "textDocument/hover")),
              ElementsAre(R"({"id":10,"jsonrpc":"2.0","result":null})",
                          ErrorAnswer("11", -32600, "the server is shut down")));
  // Both messages come in one piece, yet request 12 gets no answer: nothing after exit is handled.
  EXPECT_THAT(Exchange(Notification("exit") + Request(12, "shutdown")), ElementsAre());
  EXPECT_TRUE(client.server().exited());
  // The status is 0 because a shutdown came before the exit; without one it is 1, as
  // ExitWithoutShutdownIsStatusOne checks.
  EXPECT_EQ(client.server().exitStatus(), 0);
}

// Copying or dumping a JSON value recurses once for each level, so a nesting this deep could
// exhaust the stack. The server has to refuse such values where they are, without copying them or
// repeating them in its answer.
TEST_F(ServerTest, DeeplyNestedValuesAreAnsweredWithoutACopy) {
  Start();
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // The deep value stands in turn for the params, the id, the method, the id to cancel and the
  // capabilities. An id that is an array is answered as null, while the valid id 3 is echoed
  // although its method is unusable. The cancel notification gets no answer, so five messages give
  // four.
  EXPECT_THAT(
      Exchange(FrameMessage(R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":)" +
                            deep + "}") +
               FrameMessage(R"({"jsonrpc":"2.0","id":)" + deep + R"(,"method":"shutdown"})") +
               FrameMessage(R"({"jsonrpc":"2.0","id":3,"method":)" + deep + "}") +
               FrameMessage(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":)" +
                            deep + "}}") +
               Request(4, "initialize", R"({"capabilities":)" + deep + "}")),
      ElementsAre(
          ErrorAnswer("1", -32602,
                      "the parameters do not fit the method: [json.exception.type_error."
                      "304] cannot use at() with array"),
          ErrorAnswer("null", -32600, "the method must be a text and the id a number or a text"),
          ErrorAnswer("3", -32600, "the method must be a text and the id a number or a text"),
          ErrorAnswer("4", -32600, "the server is initialized already")));
  // The first server refuses a second initialize, so a new one is needed to have deep capabilities
  // accepted. Where an object should be there is an array, which offers no encoding, and the
  // default of UTF-16 stands.
  LspClient fresh(fs);
  const std::vector<Json> answer =
      fresh.SendBytes(Request(1, "initialize", R"({"capabilities":{"general":)" + deep + "}}"));
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0]["result"]["capabilities"]["positionEncoding"], "utf-16");
}

TEST_F(ServerTest, ExitWithoutShutdownIsStatusOne) {
  Start();
  (void)Exchange(Notification("exit"));
  // The server leaves even without a shutdown before; only the status tells the difference.
  EXPECT_TRUE(client.server().exited());
  EXPECT_EQ(client.server().exitStatus(), 1);
}

TEST_F(ServerTest, Utf8WhereTheClientOffersIt) {
  // The first encoding offered, utf-32, is passed over, and utf-8 is taken rather than the
  // default.
  const Json result =
      client.Initialize(Parsed(R"({"general":{"positionEncodings":["utf-32","utf-8","utf-16"]}})"));
  EXPECT_EQ(result["capabilities"]["positionEncoding"], "utf-8");
  const Json diagnostics = client.Open(kUri, "msg1,\"\xc3\xa9t\xc3\xa9\",lnie\r\nEND\r\n");
  ASSERT_EQ(diagnostics.size(), 1u);
  // Columns are bytes now: 5 for msg1 and its comma, 7 for the quoted text with two bytes for each
  // é, 1 for the next comma, which puts lnie at 13. In UTF-16 it would be at 11.
  EXPECT_EQ(diagnostics[0]["range"], Parsed(R"({"start":{"line":0,"character":13},
                                               "end":{"line":0,"character":17}})"));
}

TEST_F(ServerTest, DiagnosticsAreTheChecksFindings) {
  Start();
  // Item ranges in UTF-16 after non-ASCII text; related information; the LF alone of the buffer
  // is no finding, since the file on disk is what VEK reads.
  const Json diagnostics = client.Open(
      kUri,
      "* r\xc3\xa9sum\xc3\xa9, center\ninput,A.SCN,output,A.SCN\n  colour,1,2,3\nreport\nEND\n");
  // The columns are UTF-16 units: "* résumé" is 8, the comma and the blank make 10, where 'center'
  // begins; in bytes it would be 12. Severity 1 is an error, 2 a warning, 3 an information. The
  // findings come in the order of their places in the text.
  EXPECT_EQ(diagnostics, Parsed(R"json([
    {"range":{"start":{"line":0,"character":10},"end":{"line":0,"character":16}},"severity":2,
     "source":"vek","message":"'center' runs as an instruction: the commas of the comment this line begins with split it into items (put the comment in double quotes)",
     "relatedInformation":[{"location":{"uri":"file:///w/JOBS.DAT","range":{"start":{"line":0,"character":0},"end":{"line":0,"character":8}}},
                            "message":"the comment begins here"}]},
    {"range":{"start":{"line":2,"character":2},"end":{"line":2,"character":8}},"severity":2,
     "source":"vek","message":"'colour' is no keyword and will be taken as a comment; did you mean 'color'?"},
    {"range":{"start":{"line":2,"character":9},"end":{"line":2,"character":14}},"severity":3,
     "source":"vek","message":"its next 3 items '1', '2', '3' will be taken as comments too"},
    {"range":{"start":{"line":3,"character":0},"end":{"line":3,"character":6}},"severity":1,
     "source":"vek","message":"the created file 'A.SCN' would replace the source file",
     "relatedInformation":[{"location":{"uri":"file:///w/JOBS.DAT","range":{"start":{"line":1,"character":12},"end":{"line":1,"character":18}}},
                            "message":"the created file is named here"}]}])json"));
  // Fixed and changed incrementally: a clean file has none.
  const std::vector<Json> sent = client.Send(
      {{{"jsonrpc", "2.0"},
        {"method", "textDocument/didChange"},
        {"params",
         {{"textDocument", {{"uri", kUri}, {"version", 2}}},
          {"contentChanges",
           Parsed(
               R"([{"range":{"start":{"line":1,"character":19},"end":{"line":1,"character":20}},"text":"B"},
                                                              {"range":{"start":{"line":2,"character":2},"end":{"line":2,"character":8}},"text":"color"},
                                                              {"range":{"start":{"line":0,"character":0},"end":{"line":1,"character":0}},"text":""}])")}}}}});
  ASSERT_EQ(sent.size(), 1u);
  // The empty list has to be sent, since it is what makes an editor drop the findings shown
  // before. The version is that of the change, so the client can tell which text was checked.
  EXPECT_EQ(sent[0]["params"],
            Parsed(R"({"uri":"file:///w/JOBS.DAT","version":2,"diagnostics":[]})"));
  // A change of the whole text, without a range.
  const std::vector<Json> whole = client.Send(
      {{{"jsonrpc", "2.0"},
        {"method", "textDocument/didChange"},
        {"params",
         {{"textDocument", {{"uri", kUri}, {"version", 3}}},
          {"contentChanges", {{{"text", "input,A.SCN,output,B.SCN,report\nlnie\nEND\n"}}}}}}}});
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0]["params"]["version"], 3);
  // The new text replaces everything, so the misspelt lnie of its second line is the one finding
  // left.
  ASSERT_EQ(whole[0]["params"]["diagnostics"].size(), 1u);
  EXPECT_EQ(whole[0]["params"]["diagnostics"][0]["range"],
            Parsed(R"({"start":{"line":1,"character":0},"end":{"line":1,"character":4}})"));
}

TEST_F(ServerTest, FilesAreLookedUpFromTheDocumentsDirectory) {
  Start();
  // A.SCN and SUB\HANGAR.LIB are both found below /w, the backslash parting directory and file.
  // Only X.EXP is missing, so one finding shows that the other two lookups succeeded.
  const std::string text =
      "input,A.SCN,output,B.SCN,report,lib,SUB\\HANGAR.LIB,import,X.EXP,2\r\nEND\r\n";
  fs.AddFile("/w/JOBS.DAT", text);
  const Json onDisk = client.Open(kUri, text);
  ASSERT_EQ(onDisk.size(), 1u);
  EXPECT_EQ(
      onDisk[0]["message"],
      "the import file 'X.EXP' does not exist: 'import' stops the run unless it is made before");
  // A document that is no file makes no lookups; a missing source would be an error otherwise.
  EXPECT_EQ(client.Open("file:///w/NEW.DAT",
                        "input,NONE.SCN,output,B.SCN,report,import,X.EXP,2\r\nEND\r\n"),
            Json::array());
  // An untitled document has no directory to look in, so its missing source gives no finding
  // either.
  EXPECT_EQ(client.Open("untitled:1", "input,NONE.SCN,output,B.SCN,report\r\nEND\r\n"),
            Json::array());
}

TEST_F(ServerTest, LineEndsAreTheFileOnDisks) {
  Start();
  // Only the first line ends with LF on disk, while the buffer opened below has CR LF throughout.
  // The finding can therefore come only from the file.
  fs.AddFile("/w/JOBS.DAT", "input,A.SCN\noutput,B.SCN\r\nreport\r\nEND\r\n");
  const Json diagnostics = client.Open(kUri, "input,A.SCN\r\noutput,B.SCN\r\nreport\r\nEND\r\n");
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0]["message"],
            "this line ends with LF alone; lines of a command file must end with CR LF, else the "
            "items on either side of the LF run together; mend the file with: sed -i "
            "'s/\\r*$/\\r/' JOBS.DAT");
  // The range covers the 11 characters of "input,A.SCN" without the line end, in the buffer's
  // positions.
  EXPECT_EQ(diagnostics[0]["range"],
            Parsed(R"({"start":{"line":0,"character":0},"end":{"line":0,"character":11}})"));
  // Saved with CR LF, the finding goes.
  fs.AddFile("/w/JOBS.DAT", "input,A.SCN\r\noutput,B.SCN\r\nreport\r\nEND\r\n");
  // The buffer is not changed and the notification carries no text; the new result comes from
  // reading the file again.
  const std::vector<Json> sent =
      client.Send({{{"jsonrpc", "2.0"},
                    {"method", "textDocument/didSave"},
                    {"params", {{"textDocument", TextDocument(kUri)}}}}});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["params"]["diagnostics"], Json::array());
}

TEST_F(ServerTest, ADocumentOverOneMebibyteIsNotChecked) {
  Start();
  // The limit itself is still allowed, so one byte more is the smallest document refused: 1048576
  // + 1 = 1048577, the number in the message. That message is the only finding, in place of those
  // of the checks.
  const Json diagnostics = client.Open(kUri, std::string(kMaxCheckedBytes + 1, 'x'));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0]["message"],
            "this document of 1048577 bytes is too large to check: vek-lsp checks up to 1 MiB, "
            "and VEK reads no more than 500 items");
}

TEST_F(ServerTest, QuickFixes) {
  Start();
  (void)client.Open(kUri, "input,A.SCN,output,B.SCN,report\ncolour,12,4,8\nlnie\nEND\n");
  (void)client.Open("file:///w/NEW.DAT", "report");
  // Asks with an empty range at the start of a line, as for a cursor there. The context lists no
  // diagnostics, so the server has to find the fixable findings of that line by itself.
  auto actions = [&](int line, std::string_view uri = kUri) {
    return client.Request("textDocument/codeAction",
                          {{"textDocument", TextDocument(uri)},
                           {"range", {{"start", At(line, 0)}, {"end", At(line, 0)}}},
                           {"context", {{"diagnostics", Json::array()}}}});
  };
  // The line has two findings, the misspelt keyword and the items after it that become comments,
  // but only the first has a fix.
  const Json colour = actions(1);
  ASSERT_EQ(colour.size(), 1u);
  EXPECT_EQ(colour[0]["title"], "Change to 'color'");
  EXPECT_EQ(
      colour[0]["edit"],
      Parsed(
          R"({"changes":{"file:///w/JOBS.DAT":[{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":6}},"newText":"color"}]}})"));
  const Json lnie = actions(2);
  ASSERT_EQ(lnie.size(), 1u);
  EXPECT_EQ(lnie[0]["edit"]["changes"][kUri][0]["newText"], "line");
  // The text is "report" without a line end, so the added text begins with a line feed to put END
  // on a line of its own. The edit is an insertion: its range is empty, at character 6.
  const Json end = actions(0, "file:///w/NEW.DAT");
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0]["title"], "Add END at the end");
  EXPECT_EQ(
      end[0]["edit"],
      Parsed(
          R"({"changes":{"file:///w/NEW.DAT":[{"range":{"start":{"line":0,"character":6},"end":{"line":0,"character":6}},"newText":"\nEND\n"}]}})"));
  // A line without findings gives an empty list, not null.
  EXPECT_EQ(actions(0), Json::array());
}

// Keeps the order of the answer, so comparing labels checks the sorting too.
std::vector<std::string> Labels(const Json& items) {
  std::vector<std::string> labels;
  for (const Json& item : items) labels.push_back(item["label"]);
  return labels;
}

TEST_F(ServerTest, Completion) {
  // Snippet support is announced here because the placeholders expected for color below depend on
  // it.
  Start(Parsed(R"({"textDocument":{"completion":{"completionItem":{"snippetSupport":true}}}})"));
  (void)client.Open(kUri, "vo\r\nlib,SUB\\H\r\nfind,c,1\r\ncolor,\r\nmsg1,\"v");
  (void)client.Open("file:///w/B.DAT", "input,");
  auto complete = [&](int line, int character, std::string_view uri = kUri) {
    return client.Request("textDocument/completion",
                          {{"textDocument", TextDocument(uri)}, {"position", At(line, character)}});
  };
  const Json keywords = complete(0, 2);
  // A row has a fixed set of keyword places and may leave some empty; those are not counted, as
  // they must not be offered.
  size_t inTable = 0;
  for (const vek::DispatchRow& row : vek::DispatchTable()) {
    for (std::string_view keyword : row.keywords) inTable += keyword.empty() ? 0 : 1;
  }
  EXPECT_EQ(keywords.size(), inTable) << "every keyword of the table";
  // Points into keywords, which must outlive it.
  const Json* vor = nullptr;
  for (const Json& item : keywords) {
    if (item["label"] == "vor") vor = &item;
    if (item["label"] == "color") {
      EXPECT_EQ(item["detail"], "color,integer,integer,integer");
      // Format 2 marks a snippet: ${1:integer} is the first place the editor jumps to, filled with
      // its hint.
      EXPECT_EQ(item["insertTextFormat"], 2);
      EXPECT_EQ(item["textEdit"]["newText"], "color,${1:integer},${2:integer},${3:integer}");
    }
  }
  ASSERT_NE(vor, nullptr);
  // The edit replaces the "vo" already typed, or accepting it would give "vovor". The keyword
  // takes no arguments, so the text has no placeholders.
  EXPECT_EQ(
      (*vor)["textEdit"],
      Parsed(
          R"({"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":2}},"newText":"vor"})"));
  EXPECT_THAT((*vor)["documentation"]["value"].get<std::string>(),
              ::testing::StartsWith("`vor` and `ndb` (no arguments). Add a 20-byte VOR"));
  // After input the sceneries are offered, and directories as a way further down, with a backslash
  // at the end. The library file inside SUB is not offered at this level.
  EXPECT_EQ(Labels(complete(0, 6, "file:///w/B.DAT")),
            (std::vector<std::string>{"A.SCN", "SUB\\"}));
  // Character 9 is the end of SUB\H. The label holds the whole path, not just the part after the
  // backslash.
  EXPECT_EQ(Labels(complete(1, 9)), (std::vector<std::string>{"SUB\\HANGAR.LIB"}));
  // The server does not narrow the list by the "c" already typed: number and range are offered as
  // well, and filtering is left to the editor.
  EXPECT_EQ(Labels(complete(2, 6)), (std::vector<std::string>{"number", "color", "range"}));
  EXPECT_EQ(complete(3, 6), Json::array()) << "a number";
  // The quote is still open at the end of the text, and the cursor stands within it.
  EXPECT_EQ(complete(4, 7), Json::array()) << "inside a quoted text";
}

TEST_F(ServerTest, Hover) {
  Start();
  (void)client.Open(
      kUri, "vor,color,12,4,300\r\nfreq,121.7,delete,2,1,map,3,1,1,find,color,7,colour\r\n");
  // A null result becomes an empty text, so "" below means that the server has nothing to show at
  // that place.
  auto hover = [&](int line, int character) {
    const Json result = client.Request("textDocument/hover", {{"textDocument", TextDocument(kUri)},
                                                              {"position", At(line, character)}});
    return result.is_null() ? std::string() : result["contents"]["value"].get<std::string>();
  };
  EXPECT_THAT(hover(0, 1),
              ::testing::StartsWith(
                  "**vor**\n\n`vor` and `ndb` (no arguments). Add a 20-byte VOR or NDB record"));
  EXPECT_EQ(hover(0, 10), "colour 12: Red (at the start of a run dusk 4, night 5)");
  // Character 16 lies inside 300, which begins at 15. A value out of range still gets a hover, one
  // that names the valid range.
  EXPECT_EQ(hover(0, 16), "colour 300: no colour of the colour table (0 to 15)");
  // The digits after the point count as a number of hundredths, so 121.7 is 121.07 and not 121.70.
  // The hover shows the value as it is read, which the spelling hides.
  EXPECT_EQ(hover(1, 6), "121.07 MHz for `atis`, `com` and `vor`; 121 kHz for `ndb`");
  // What a number means depends on its instruction and its place: the same kind of item is an
  // element class here, a row of the colour table after map, and a colour after find,color.
  EXPECT_EQ(hover(1, 18), "element class 2: polygon");
  EXPECT_EQ(hover(1, 26), "colour table row 3: Light blue (at the start of a run dusk 6, night 2)");
  EXPECT_EQ(hover(1, 43), "colour 7: Sky blue (at the start of a run dusk 6, night 2)");
  EXPECT_EQ(hover(1, 46), "") << "a comment";
  EXPECT_EQ(hover(1, 20), "") << "an element number";
}

TEST_F(ServerTest, SemanticTokensAndSymbols) {
  const Json result = client.Initialize();
  // The tokens name their type by its index in this list, so its order is part of the answer: 0 is
  // a keyword, 4 a comment.
  EXPECT_EQ(result["capabilities"]["semanticTokensProvider"]["legend"]["tokenTypes"],
            Parsed(R"(["keyword","number","parameter","string","comment"])"));
  (void)client.Open(kUri, "input,A.SCN,lnie\r\nmsg1,\"a\r\nb\",x,1\r\nEND,more\r\n");
  // Each token is five numbers: lines down from the token before, columns from its start (or from
  // the line's start on a new line), length, type, modifiers. lnie is 0,6,4,4,0: same line, 6
  // after A.SCN, 4 long, a comment. A token may not span lines, so the quoted text becomes two of
  // 2 characters each, without the CR.
  const Json tokens =
      client.Request("textDocument/semanticTokens/full", {{"textDocument", TextDocument(kUri)}});
  // input, A.SCN, lnie, msg1, the quoted text on two lines, x, 1, END, more.
  EXPECT_EQ(tokens["data"], Parsed("[0,0,5,0,0, 0,6,5,2,0, 0,6,4,4,0, 1,0,4,0,0, 0,5,2,3,0, "
                                   "1,0,2,3,0, 0,3,1,0,0, 0,2,1,1,0, 1,0,3,0,0, 0,4,4,4,0]"));
  const Json symbols =
      client.Request("textDocument/documentSymbol", {{"textDocument", TextDocument(kUri)}});
  // There is one symbol for each instruction, reaching from its keyword to its last argument. The
  // comment lnie, END and what follows it have none. The detail of msg1 drops the quotes, but its
  // range includes them and so ends at character 2 of the next line.
  EXPECT_EQ(symbols, Parsed(R"([
    {"name":"input","detail":"A.SCN","kind":12,
     "range":{"start":{"line":0,"character":0},"end":{"line":0,"character":11}},
     "selectionRange":{"start":{"line":0,"character":0},"end":{"line":0,"character":5}}},
    {"name":"msg1","detail":"a\r\nb","kind":12,
     "range":{"start":{"line":1,"character":0},"end":{"line":2,"character":2}},
     "selectionRange":{"start":{"line":1,"character":0},"end":{"line":1,"character":4}}},
    {"name":"x","detail":"1","kind":12,
     "range":{"start":{"line":2,"character":3},"end":{"line":2,"character":6}},
     "selectionRange":{"start":{"line":2,"character":3},"end":{"line":2,"character":4}}}])"));
}

// The server lives long: what the directories hold is looked at again for each message, not
// remembered from the last check.
TEST(ServerOnDiskTest, EachMessageLooksAtTheDirectoriesAfresh) {
  // A real directory is used here, since what is tested is whether the server looks at the disk
  // again.
  testing::TemporaryDirectory directory;
  PosixFileSystem files;
  LspClient client{files};
  client.Initialize(Json::object());
  const std::string uri = "file://" + directory / "JOBS.DAT";
  directory.Write("A.SCN", SmallScenery());
  const std::string text = "input,A.SCN,output,B.SCN,report\r\nlib,sub\\HANGAR.LIB\r\nEND\r\n";
  directory.Write("JOBS.DAT", text);
  // Its check finds no directory "sub".
  EXPECT_EQ(client.Open(uri, text).size(), 1u);
  // The directory is made as "Sub" while the command file says "sub": names are found without
  // regard to case, and the completion keeps the spelling already typed.
  std::filesystem::create_directory(directory / "Sub");
  directory.Write("Sub/HANGAR.LIB", std::string_view("x"));
  // Character 8 is just after "lib,sub\". No check runs between making the directory and this
  // request, so an answer from what the last check saw would be empty.
  const Json names = client.Request("textDocument/completion",
                                    {{"textDocument", TextDocument(uri)}, {"position", At(1, 8)}});
  EXPECT_EQ(Labels(names), (std::vector<std::string>{"sub\\HANGAR.LIB"}));
  // Saved with line feeds alone, the file on disk is read again and checked anew.
  std::string saved = text;
  // Only the file loses its carriage returns; the open buffer keeps CR LF, so the new finding must
  // come from the disk.
  std::erase(saved, '\r');
  directory.Write("JOBS.DAT", saved);
  const std::vector<Json> sent = client.Send({{{"jsonrpc", "2.0"},
                                               {"method", "textDocument/didSave"},
                                               {"params", {{"textDocument", TextDocument(uri)}}}}});
  ASSERT_EQ(sent.size(), 1u);
  const Json& diagnostics = sent[0]["params"]["diagnostics"];
  // All three lines now end with LF alone, yet that makes one finding, not three. A second one
  // would be the missing library file, still remembered from the first check.
  ASSERT_EQ(diagnostics.size(), 1u) << "the library file is there now";
  EXPECT_THAT(diagnostics[0]["message"].get<std::string>(),
              ::testing::StartsWith("this line ends with LF alone"));
}

}  // namespace
}  // namespace vek::lsp

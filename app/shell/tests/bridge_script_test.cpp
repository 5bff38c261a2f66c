// Runs the injected bridge script in a JavaScriptCore context with stand-ins for WebKit's
// message channels, and drives it with the same scripts the shell evaluates.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "bridge_protocol.hpp"

namespace quorvale::shell {
namespace {

constexpr const char* kStandIns = R"JS(
  var window = globalThis;
  var posted = [];
  var timers = [];
  var seen = [];
  var setTimeout = (f) => { timers.push(f); };
  var runTimers = () => { const due = timers; timers = []; due.forEach((f) => f()); };
  window.webkit = { messageHandlers: {
    invoke: { postMessage: (m) => posted.push(['invoke', JSON.parse(m)]) },
    shell: { postMessage: (m) => posted.push(['shell', JSON.parse(m)]) },
  } };
  var record = (label) => [(v) => seen.push([label, 'ok', v]), (e) => seen.push([label, 'error', e])];
)JS";

class BridgeScript : public ::testing::Test {
 protected:
  void SetUp() override { load(false); }
  void TearDown() override { g_clear_object(&context_); }

  void load(bool automation) {
    g_clear_object(&context_);
    context_ = jsc_context_new();
    run(kStandIns);
    run(bridge_script(automation));
  }

  // Evaluates `code` and returns its value as JSON text; a thrown exception fails the test.
  std::string run(const std::string& code) {
    JSCValue* value =
        jsc_context_evaluate(context_, code.c_str(), static_cast<gssize>(code.size()));
    if (JSCException* exception = jsc_context_get_exception(context_)) {
      ADD_FAILURE() << "script threw: " << jsc_exception_get_message(exception) << "\n" << code;
      jsc_context_clear_exception(context_);
    }
    char* json = jsc_value_to_json(value, 0);
    std::string text = json != nullptr ? json : "undefined";
    g_free(json);
    g_object_unref(value);
    return text;
  }

  JSCContext* context_ = nullptr;
};

TEST_F(BridgeScript, AnInvokeIsPostedAndSettledExactlyOnce) {
  run("window.__QUORVALE__.invoke('load_file', {path: '/tmp/b.json'}).then(...record('a'));"
      "window.__QUORVALE__.invoke('accounts').then(...record('b'));");
  EXPECT_EQ(run("posted"),
            R"([["invoke",{"id":1,"command":"load_file","args":"{\"path\":\"/tmp/b.json\"}"}],)"
            R"(["invoke",{"id":2,"command":"accounts","args":"{}"}]])");

  run(settle_script(2, std::string(R"([{"name":"Cash"}])")));
  run(settle_script(2, std::unexpected(std::string("late"))));  // a second answer changes nothing
  run(settle_script(1, std::unexpected(std::string("File \"b.json\" not found"))));
  run(settle_script(1, std::string("null")));
  run(settle_script(99, std::string("null")));  // an id nobody waits for is ignored

  EXPECT_EQ(run("seen"),
            R"([["b","ok",[{"name":"Cash"}]],["a","error","File \"b.json\" not found"]])");
}

TEST_F(BridgeScript, AReplyCarriesTheErrorKindAndTheUndoStateBesideTheAnswer) {
  run("window.__QUORVALE__.invokeReply('add_account', {}).then(...record('added'));"
      "window.__QUORVALE__.invokeReply('undo').then(...record('undo'));"
      "window.__QUORVALE__.invokeReply('accounts').then(...record('read'));"
      "window.__QUORVALE__.invokeReply('accounts').then(...record('plain'));"
      "window.__QUORVALE__.invoke('undo').then(...record('string'));");
  const std::string state = R"({"undo":"Account added","redo":null,"changes":1})";
  run(settle_script(1, CommandReply{std::string("null"), state}));
  run(settle_script(
      2, CommandReply{std::unexpected(CommandError{ErrorKind::NothingToUndo, "Nothing to undo."}),
                      state}));
  run(settle_script(3, std::string("[]")));
  run(settle_script(4, std::unexpected(std::string("Disk full"))));
  run(settle_script(
      5, CommandReply{std::unexpected(CommandError{ErrorKind::NothingToUndo, "Nothing to undo."}),
                      state}));
  EXPECT_EQ(
      run("seen"),
      R"([["added","ok",{"answer":null,"undo":{"undo":"Account added","redo":null,"changes":1}}],)"
      R"(["undo","error",{"kind":"nothing_to_undo","message":"Nothing to undo.","undo":{"undo":"Account added","redo":null,"changes":1}}],)"
      R"(["read","ok",{"answer":[],"undo":null}],)"
      R"(["plain","error",{"kind":"failed","message":"Disk full","undo":null}],)"
      R"(["string","error","Nothing to undo."]])");
}

TEST_F(BridgeScript, EmptyAnswersAreNullAndMalformedAnswersReject) {
  run("window.__QUORVALE__.invoke('update_config', {}).then(...record('empty'));"
      "window.__QUORVALE__.invoke('accounts').then(...record('broken'));");
  run(settle_script(1, std::string()));
  run(settle_script(2, std::string("{not json")));
  EXPECT_EQ(run("seen.map((s) => s[0] + ':' + s[1] + ':' + (s[1] === 'ok' ? JSON.stringify(s[2]) : "
                "typeof s[2]))"),
            R"(["empty:ok:null","broken:error:string"])");
}

TEST_F(BridgeScript, EventsReachOnlyTheirOwnListenersUntilTheyStopListening) {
  run("var stopOpen = window.__QUORVALE__.listen('file-open', (m) => seen.push(['open', m]));"
      "window.__QUORVALE__.listen('file-open', (m) => { throw new Error('a broken listener'); });"
      "window.__QUORVALE__.listen('file-open', (m) => seen.push(['open2', m.event]));"
      "window.__QUORVALE__.listen('about', (m) => seen.push(['about', m.payload]));");
  run(event_script("file-open", "{}"));
  run(event_script("preferences", "{}"));  // nobody listens: nothing happens, nothing throws
  run("stopOpen();");
  run(event_script("file-open", "{}"));
  run(event_script("about", "{}"));
  EXPECT_EQ(
      run("seen"),
      R"([["open",{"event":"file-open","payload":{}}],["open2","file-open"],["open2","file-open"],)"
      R"(["about",{}]])");
}

TEST_F(BridgeScript, EmitStaysInThePageAndArrivesOnALaterTurn) {
  run("window.__QUORVALE__.listen('file-loaded', (m) => seen.push(['loaded', m.payload]));"
      "window.__QUORVALE__.emit('file-loaded', '');"
      "seen.push(['after emit']);");
  EXPECT_EQ(run("seen"), R"([["after emit"]])");
  run("runTimers()");
  EXPECT_EQ(run("seen"), R"([["after emit"],["loaded",""]])");
  EXPECT_EQ(run("posted.length"), "0");
}

TEST_F(BridgeScript, FacilitiesGoToTheShellChannel) {
  run("window.__QUORVALE__.openFile({defaultPath: '/home/me', extension: 'json'});"
      "window.__QUORVALE__.openFile();"
      "window.__QUORVALE__.documentDir();"
      "window.__QUORVALE__.openUrl('https://example.org');"
      "window.__QUORVALE__.saveFile({suggestedName: 'r.csv', contents: 'a,b'});");
  EXPECT_EQ(run("posted.map((p) => p[0] + ' ' + p[1].command + ' ' + p[1].args)"),
            R"(["shell openFile {\"defaultPath\":\"/home/me\",\"extension\":\"json\"}",)"
            R"("shell openFile {\"defaultPath\":null,\"extension\":null}",)"
            R"("shell documentDir {}","shell openUrl {\"url\":\"https://example.org\"}",)"
            R"("shell saveFile {\"suggestedName\":\"r.csv\",\"contents\":\"a,b\"}"])");
  EXPECT_EQ(run("window.__QUORVALE__.mode"), R"("desktop")");
}

TEST_F(BridgeScript, AutomationMembersExistOnlyInAutomationMode) {
  EXPECT_EQ(run("typeof window.__QUORVALE__.automation"), R"("undefined")");
  load(true);
  run("window.__QUORVALE__.automation.menu('open'); "
      "window.__QUORVALE__.automation.setNextOpenFile(null); "
      "window.__QUORVALE__.automation.setNextSaveFile('/tmp/r.csv'); "
      "window.__QUORVALE__.automation.shortcut('<Control>o'); "
      "window.__QUORVALE__.automation.shownDialog();");
  EXPECT_EQ(run("posted.map((p) => p[1].command + ' ' + p[1].args)"),
            R"(["menu {\"id\":\"open\"}","setNextOpenFile {\"path\":null}",)"
            R"("setNextSaveFile {\"path\":\"/tmp/r.csv\"}",)"
            R"("shortcut {\"accelerator\":\"<Control>o\"}","shownDialog {}"])");
  // The page's console is kept for a failed test's report, the page's own output unchanged.
  run("console.log('saved', {n: 1}); console.error(new Error('late'));");
  EXPECT_EQ(run("window.__QUORVALE__.automation.consoleMessages().map((m) => "
                "m.split('\\n')[0].replace(/^\\S+ /, ''))"),
            R"(["LOG saved {\"n\":1}","ERROR Error: late"])");
}

TEST_F(BridgeScript, ThePageCannotReplaceTheBridge) {
  run("try { window.__QUORVALE__ = {}; } catch (e) {}"
      "try { window.__QUORVALE__.invoke = null; } catch (e) {}");
  EXPECT_EQ(run("typeof window.__QUORVALE__.invoke"), R"("function")");
  run(bridge_script(false));  // injected twice: the first bridge stays
  EXPECT_EQ(run("typeof window.__quorvale_shell__.settle"), R"("function")");
}

}  // namespace
}  // namespace quorvale::shell

#include "saverstub/SimpleShockwaveFlash.h"

#include <unistd.h>

#include <QBuffer>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace saverstub {

namespace {

// The header and the tags before the first frame lie well inside this; the rest is not needed.
constexpr qint64 kSummaryBytes = 64 * 1024;

constexpr const char* kScheme = "velumo-saver";
constexpr const char* kFirstFrame = "velumo:first-frame";
constexpr const char* kProgress = "velumo:progress";
// The steps of the page that begin and end a part of the player's set-up.
constexpr const char* kSettingUp = "setting-up";
constexpr const char* kSetUp = "set-up";
// The page the player runs on. The web engine of this platform gives its script no fetch() of
// pages served by the program itself, which the player loads its parts and the movie with, so
// the page lends it one made of XMLHttpRequest for those addresses. Without WebGL (no GPU, or an
// engine that refuses it) the player would ask for it three times, each a long wait under load,
// before it draws on a canvas; the page asks once and sends it to the canvas at once. The page
// reports when the parts of the player's set-up that may be silent for long begin and end: that
// question, and the player's own set-up from its code being ready (or its start again) until it
// is loaded.
QByteArray playerPage(std::uint32_t background) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(background & 0xFFFFFF));
    QByteArray page = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
html,body{margin:0;width:100%;height:100%;overflow:hidden;cursor:none;background:@BG@}
ruffle-player{display:block;width:100%;height:100%}
</style><script>
(function(){var said=0;window.velumoProgress=function(what){var now=Date.now();
if(what||now-said>500){said=now;console.log("velumo:progress "+(what||""));}};
var w=window.WebAssembly;if(w){["compile","compileStreaming","instantiate","instantiateStreaming"].forEach(function(n){
var own=w[n];if(!own)return;w[n]=function(){velumoProgress(n);var beat=setInterval(function(){velumoProgress("compiling");},2000);
var r=own.apply(w,arguments);Promise.resolve(r).then(function(){clearInterval(beat);velumoProgress(n+" done");
if(n.indexOf("instantiate")===0)velumoProgress("setting-up");},
function(){clearInterval(beat);});return r;};});}})();
(function(){var own=window.fetch;window.fetch=function(input,init){
var u=String(input instanceof Request?input.url:input);
if(u.indexOf("velumo-saver:")!==0)return own.call(this,input,init);
return new Promise(function(ok,fail){var x=new XMLHttpRequest();x.open("GET",u);x.responseType="arraybuffer";
x.onload=function(){if(x.status&&x.status!==200){fail(new TypeError("Failed to fetch "+u));return;}
ok(new Response(x.response,{status:200,headers:{"Content-Type":x.getResponseHeader("Content-Type")||""}}));};
x.onprogress=function(){velumoProgress();};
x.onerror=function(){fail(new TypeError("Failed to fetch "+u));};x.send();});};})();
window.RufflePlayer={config:{autoplay:"on",splashScreen:false,unmuteOverlay:"hidden",contextMenu:"off",
letterbox:"off",showSwfDownload:false,warnOnUnsupportedContent:false,polyfills:false,allowFullscreen:false}};
</script><script src="player/ruffle.js" onload="velumoProgress('player');"></script></head><body><script>
var velumo=(function(){var p=null,canvas=null;function api(){return p.ruffle?p.ruffle():p;}
function noWebGL(){if(navigator.gpu)return false;try{var gl=document.createElement("canvas").getContext("webgl");
if(gl){var lose=gl.getExtension("WEBGL_lose_context");if(lose)lose.loseContext();return false;}}catch(e){}return true;}
function start(){
if(canvas===null){velumoProgress("setting-up");canvas=noWebGL();velumoProgress("set-up");}
if(p)velumoProgress("setting-up");else{p=window.RufflePlayer.newest().createPlayer();document.body.appendChild(p);velumoProgress("created");
p.addEventListener("loadeddata",function(){requestAnimationFrame(function(){requestAnimationFrame(function(){
console.log("velumo:first-frame");});});});}
var a=api(),movie={url:"velumo-saver://saver/movie.swf"};if(canvas)movie.preferredRenderer="canvas";
Promise.resolve(a.load(movie)).then(function(){velumoProgress("set-up");
if(a.resume)a.resume();},function(e){console.log("velumo:error "+e);});}
return{start:start,
resume:function(){if(!p){start();return;}var a=api();if(a.resume)a.resume();},
stop:function(){if(p&&api().suspend)api().suspend();}};})();
</script></body></html>)";
    page.replace("@BG@", colour);
    return page;
}

// Serves the page, the movie and the player's own files, and nothing else.
class PlayerFiles : public QWebEngineUrlSchemeHandler {
public:
    PlayerFiles(QObject* parent, const QString& player) : QWebEngineUrlSchemeHandler(parent), player(player) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QString path = job->requestUrl().path();
        if (job->requestUrl().host() != "saver") return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        if (path == "/index.html") {
            auto* data = new QBuffer(job);
            data->setData(playerPage(background));
            data->open(QIODevice::ReadOnly);
            return job->reply("text/html", data);
        }
        QString file;
        QByteArray type = "application/octet-stream";
        if (path == "/movie.swf") {
            file = movie;
            type = "application/x-shockwave-flash";
        } else if (path.startsWith("/player/")) {
            const QString name = path.mid(8);
            if (name.isEmpty() || name.contains('/') || name.contains('\\') || name.startsWith('.'))
                return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            file = player + name;
            if (name.endsWith(".wasm")) type = "application/wasm";
            if (name.endsWith(".js")) type = "text/javascript";
        }
        if (file.isEmpty() || !QFileInfo(file).isFile()) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        auto* data = new QFile(file, job);
        if (!data->open(QIODevice::ReadOnly)) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        job->reply(type, data);
        if (served) served();
    }

    QString player, movie;
    std::uint32_t background = 0;
    // Each file handed to the page is progress.
    std::function<void()> served;
};

// Passes the player's word that its first frame is up, and its errors to the error output.
class PlayerPage : public QWebEnginePage {
public:
    PlayerPage(QWebEngineProfile* profile, TSimpleShockwaveFlash* owner)
        : QWebEnginePage(profile, owner), owner(owner) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int,
                                  const QString&) override {
        if (message == kFirstFrame) {
            QMetaObject::invokeMethod(owner, "firstFrame", Qt::QueuedConnection);
            return;
        }
        if (message.startsWith(kProgress)) {
            QMetaObject::invokeMethod(owner, "playerStep", Qt::QueuedConnection,
                                      Q_ARG(QString, message.mid(int(qstrlen(kProgress))).trimmed()));
            return;
        }
        // The player's own lines show that it is still moving.
        if (!message.startsWith("velumo:"))
            QMetaObject::invokeMethod(owner, "playerStep", Qt::QueuedConnection, Q_ARG(QString, QString()));
        static const bool everything = qEnvironmentVariableIsSet("SAVERSTUB_PLAYER_LOG");
        if (everything || level == ErrorMessageLevel || message.startsWith("velumo:error"))
            std::fprintf(stderr, "player: %s\n", message.toLocal8Bit().constData());
    }
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // The movie may ask for other pages; the saver shows only its own.
        return !isMainFrame || url.scheme() == kScheme;
    }

private:
    TSimpleShockwaveFlash* owner;
};

}  // namespace

void preparePlayer() {
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so that the player gets the web features only secure pages have. Nothing more: the
    // page and the movie reach only what the program serves them, never local files.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
    // The engine's sandbox cannot start for the super-user; anyone else keeps it.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

TSimpleShockwaveFlash::TSimpleShockwaveFlash(QWidget* parent, const QString& playerFolder)
    : QWidget(parent), player(playerFolder) {
    setObjectName("FFlash");
    setMouseTracking(true);
    connect(&timer, &QTimer::timeout, this, &TSimpleShockwaveFlash::nextFrame);
    clock.start();
    if (player.isEmpty()) return;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!QFileInfo(player + playerScript).isFile()) {
        missing = new QLabel(problem(), this);
        missing->setObjectName("playerMissing");
        missing->setAlignment(Qt::AlignCenter);
        missing->setWordWrap(true);
        missing->setStyleSheet("QLabel { background: black; color: white; font-size: 16px; }");
        layout->addWidget(missing);
    }
}

TSimpleShockwaveFlash::~TSimpleShockwaveFlash() {
    // The page goes before the profile it was made with.
    if (view) {
        QWebEnginePage* page = view->page();
        QWebEngineProfile* profile = page->profile();
        delete view;
        delete page;
        delete profile;
    }
}

QString TSimpleShockwaveFlash::problem() const {
    if (player.isEmpty() || QFileInfo(player + playerScript).isFile()) return {};
    return "The movie player is missing: " + QDir::toNativeSeparators(player + playerScript) +
           " was not found. Install the screen saver again with the player folder beside it.";
}

void TSimpleShockwaveFlash::ensureView() {
    if (view || player.isEmpty() || missing) return;
    auto* profile = new QWebEngineProfile();  // off the record: nothing of the page stays on disk
    auto* files = new PlayerFiles(profile, player);
    files->movie = moviePath;
    files->background = info.background;
    files->served = [this] { loading(); };
    profile->installUrlSchemeHandler(kScheme, files);
    auto* page = new PlayerPage(profile, this);
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // A movie from someone else must not read the user's files.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->setBackgroundColor(QColor::fromRgb(static_cast<QRgb>(info.background)));
    view = new QWebEngineView(this);
    view->setObjectName("playerView");
    view->setPage(page);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setMouseTracking(true);
    layout()->addWidget(view);
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool) {
        pageReady = true;
        if (timer.isActive()) command("velumo.start()");
    });
    // A saver must not stay blank: a page whose loading stalls, that never gets to its movie,
    // or whose renderer went away, is loaded again (a few times).
    judgement.setSingleShot(true);
    connect(&judgement, &QTimer::timeout, this, &TSimpleShockwaveFlash::judge);
    connect(this, &TSimpleShockwaveFlash::firstFrame, this, [this] {
        watch.stop();
        judgement.stop();
    });
    connect(page, &QWebEnginePage::loadProgress, this, &TSimpleShockwaveFlash::loading);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &TSimpleShockwaveFlash::reloadPage);
    page->load(QUrl(QString(kScheme) + "://saver/index.html"));
}

void TSimpleShockwaveFlash::reloadPage() {
    if (!view || !watch.reload(clock.elapsed())) return;
    std::fprintf(stderr, "player: no first frame, loading the player again\n");
    pageReady = false;
    restart = true;
    view->page()->load(QUrl(QString(kScheme) + "://saver/index.html"));
    if (timer.isActive())
        nextJudgement();
    else
        watch.stop();
}

void TSimpleShockwaveFlash::startWatching() {
    watch.start(clock.elapsed());
    nextJudgement();
}

void TSimpleShockwaveFlash::nextJudgement() {
    if (watch.isWatching())
        judgement.start(static_cast<int>(std::max<qint64>(0, watch.nextJudgement() - clock.elapsed())));
    else
        judgement.stop();
}

void TSimpleShockwaveFlash::judge() {
    if (watch.due(clock.elapsed()))
        reloadPage();
    else
        nextJudgement();
}

void TSimpleShockwaveFlash::loading() { watch.progress(clock.elapsed()); }

void TSimpleShockwaveFlash::playerStep(const QString& step) {
    if (step == kSettingUp)
        watch.setUpBegins(clock.elapsed());
    else if (step == kSetUp)
        watch.setUpEnds(clock.elapsed());
    else
        loading();
}

void TSimpleShockwaveFlash::command(const char* script) {
    if (view && pageReady) view->page()->runJavaScript(script);
}

void TSimpleShockwaveFlash::setMovie(const QString& path) {
    moviePath = path;
    QFile file(path);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(kSummaryBytes) : QByteArray();
    info = readMovieSummary(std::string_view(head.constData(), static_cast<size_t>(head.size())));
    frame = 0;
    restart = true;
    update();
    // Made before the window shows: a web view added to a window already on screen can leave
    // it blank.
    if (info.valid) ensureView();
}

void TSimpleShockwaveFlash::Play() {
    if (!info.valid) return;
    const double rate = info.frameRate > 0 ? info.frameRate : 12;
    timer.start(static_cast<int>(1000 / rate));
    ensureView();
    // Once the page is there; until then its load starts the movie.
    if (restart && view) startWatching();
    command(restart ? "velumo.start()" : "velumo.resume()");
    restart = false;
}

void TSimpleShockwaveFlash::Stop() {
    timer.stop();
    watch.stop();
    judgement.stop();
    command("velumo.stop()");
}

void TSimpleShockwaveFlash::Rewind() {
    frame = 0;
    restart = true;
    update();
}

void TSimpleShockwaveFlash::nextFrame() { frame = info.frameCount > 0 ? (frame + 1) % info.frameCount : 0; }

void TSimpleShockwaveFlash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without a movie the control shows nothing of its own.
    const QRgb colour = info.valid ? static_cast<QRgb>(info.background) : 0x000000;
    painter.fillRect(rect(), QColor::fromRgb(colour));
}

void TSimpleShockwaveFlash::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TSimpleShockwaveFlash::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

}  // namespace saverstub

#pragma once
// The movie player inside the saver. FlashPlayer is the narrow interface the forms use (the
// operations of the Flash control: Movie, Play, Stop, Rewind). TSimpleShockwaveFlash plays the
// movie with the web movie player (the "player" folder shipped beside the program) inside a web
// view, on a page of its own served from memory; it never opens a context menu. Without a player
// folder (tests) it shows the movie's background colour and keeps time at the movie's frame
// rate; with a folder that lacks the player's files it says so instead of showing nothing.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "saverstub/model/LoadWatchdog.h"
#include "saverstub/model/MovieSummary.h"

class QLabel;
class QWebEngineView;

namespace saverstub {

class FlashPlayer {
public:
    virtual ~FlashPlayer() = default;
    virtual void setMovie(const QString& path) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Rewind() = 0;
};

// Registers the address scheme the player's page is served under; before the application
// object is made. Also turns off the web engine's sandbox when running as root, where it cannot
// work.
void preparePlayer();

class TSimpleShockwaveFlash : public QWidget, public FlashPlayer {
    Q_OBJECT
public:
    // `playerFolder` (ending in '/'): where the player's files are; empty for no web player.
    explicit TSimpleShockwaveFlash(QWidget* parent = nullptr, const QString& playerFolder = {});
    ~TSimpleShockwaveFlash() override;

    void setMovie(const QString& path) override;
    void Play() override;
    void Stop() override;
    void Rewind() override;

    const QString& movie() const { return moviePath; }
    const MovieSummary& summary() const { return info; }
    bool isPlaying() const { return timer.isActive(); }
    // Frames since the movie last started, by its frame rate.
    int currentFrame() const { return frame; }
    // The text shown instead of the movie when the player's files are missing (empty otherwise).
    QString problem() const;

    // The player script a player folder must hold.
    static constexpr const char* playerScript = "ruffle.js";

signals:
    // The player has shown the movie's first frame (web player only).
    void firstFrame();

private slots:
    // The page, the player or the movie came a step further while loading.
    void loading();
    // A step the page reports, or (empty) any line of the player's while loading.
    void playerStep(const QString& step);

protected:
    void paintEvent(QPaintEvent*) override;
    // The right button is taken here so that no menu of the player ever shows.
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void nextFrame();
    void ensureView();
    void reloadPage();
    void startWatching();
    void nextJudgement();
    void judge();
    void command(const char* script);

    QString moviePath;
    QString player;
    MovieSummary info;
    QTimer timer{this};
    int frame = 0;
    QWebEngineView* view = nullptr;
    QLabel* missing = nullptr;
    bool pageReady = false;
    // Loading that makes no progress for a while, and loading that takes too long in all.
    LoadWatchdog watch;
    QElapsedTimer clock;
    QTimer judgement{this};
    bool restart = true;
};

}  // namespace saverstub

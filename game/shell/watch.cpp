// watch.cpp -- the best run played back from the title
#include "shell/watch.h"

#include "overlay/overlay.h"
#include "platform/keys.h"
#include "shell/input.h"
#include "shell/kept_run.h"
#include "shell/scene.h"
#include "shell/startup.h"

// Plays the kept best run from the title by starting the game over and feeding the run's recorded
// input back in. WatchStart sets the flag and the number of frames to hide, WatchFrameHidden
// counts that number down, and WatchEnd clears both and starts a fresh game. During the hidden
// frames HidingDevice stands in for the real device.
static bool watching;
static long hideTotal, hideLeft;

// Everything the hidden frames load and set reaches the device, so the frames shown after
// them find it as they left it; what they draw and present does not.
struct HidingDevice : Device {
    // Has to be set through WatchHidingDevice first, because the forwarding calls use it
    // unchecked.
    Device *shown = nullptr;

    void BeginScene() override {}
    void Clear(uint32_t, float) override {}
    void EndScene() override {}
    void Present() override {}
    void SetTransform(TransformType t, const Mat4 &m) override { shown->SetTransform(t, m); }
    void SetRenderState(RenderState s, uint32_t v) override { shown->SetRenderState(s, v); }
    void SetLight(int index, const Light &l) override { shown->SetLight(index, l); }
    void LightEnable(int index, bool on) override { shown->LightEnable(index, on); }
    void SetMaterial(const Material &m) override { shown->SetMaterial(m); }
    void SetTexture(Texture *t) override { shown->SetTexture(t); }
    void DrawQuadFan(const QuadVertex[4]) override {}
    Texture *CreateTexture(const Image &img, int width, int height, int filter, uint32_t key,
                           const std::vector<Image> *mips) override
    {
        // The shown device makes the texture itself, so one loaded in a hidden frame can still be
        // used when frames are shown.
        return shown->CreateTexture(img, width, height, filter, key, mips);
    }
    void ReleaseTexture(Texture *t) override { shown->ReleaseTexture(t); }
    MeshBuffers *CreateMeshBuffers(const MeshVertex *v, int vertexCount, const uint32_t *indices,
                                   int indexCount) override
    {
        return shown->CreateMeshBuffers(v, vertexCount, indices, indexCount);
    }
    void DrawMeshRange(MeshBuffers *, int, int) override {}
    void ReleaseMeshBuffers(MeshBuffers *mb) override { shown->ReleaseMeshBuffers(mb); }
    bool ReadBackBuffer(Image *) override { return false; }
    void SpriteSetTransform(const Mat4 &) override {}
    void SpriteBegin() override {}
    void SpriteDraw(Texture *, const SourceRect &, uint32_t) override {}
    void SpriteEnd() override {}
    void SetPacing(bool) override {}
    void KeepFrames(bool) override {}
};

static HidingDevice hiding;

void WatchReset()
{
    watching = false;
    hideTotal = hideLeft = 0;
}

// True only if KeptRunBest gives a run, which is why WatchStart can use that pointer without a
// check of its own.
bool WatchAvailable()
{
    // A recording holds the player's keys frame by frame: a game started afresh in the middle
    // of it would not replay.
    return !watching && KeptRunsKept() && KeptRunBest() && !InputRecording() &&
           scenes.current == TitleFrame && scenes.startRequested == 0;
}

bool WatchStart()
{
    if (!WatchAvailable())
        return false;
    const KeptRun *run = KeptRunBest();
    StartGameAfresh();
    OverlayAfresh(false);
    KeptRunsFresh();
    InputPlayRuns(run->demo);
    watching = true;
    // shownFrom counts frames from 1: a run shown from frame 601 has 600 frames to hide, one shown
    // from frame 1 has none.
    hideTotal = hideLeft = run->shownFrom - 1;
    return true;
}

bool Watching()
{
    return watching;
}

void WatchEnd(bool byEscape)
{
    // Without this, a call when nothing is watched would restart the player's own game.
    if (!watching)
        return;
    watching = false;
    hideLeft = hideTotal = 0;
    InputStopReplay();
    StartGameAfresh();
    OverlayAfresh(!byEscape);
    KeptRunsFresh();
    InputSessionRestart();
    KeysDropTaps(-1);
    if (byEscape)
        InputHoldBackKey(GAME_BACK);
}

long WatchFramesToHide()
{
    return watching ? hideLeft : 0;
}

double WatchHiddenShare()
{
    // With 600 frames to hide and 450 left this gives 0.25. With none to hide it gives 1, which
    // also avoids a division by zero.
    return hideTotal > 0 ? 1.0 - (double)hideLeft / hideTotal : 1.0;
}

Device *WatchHidingDevice(Device *shown)
{
    hiding.shown = shown;
    return &hiding;
}

void WatchFrameHidden()
{
    // Stopping at zero keeps the hidden share from passing 1.
    if (hideLeft > 0)
        hideLeft--;
}

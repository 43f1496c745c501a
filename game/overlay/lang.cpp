// lang.cpp -- the game's texts: one row each, English and Japanese side by side
//
// The content builder reads this file for the letters its font must hold: every letter
// of every row goes into the body face, and the letters of the rows set as FACE_HEADING
// into the heading face too. So each row stays on one line.
#include "overlay/lang.h"

#include "overlay/text.h"

// Holds the game's texts in one table and hands them out by TextId in the current language. The id
// is itself the index into the table, so the rows must stand in the enum's order; the
// static_assert checks only their number, and TextRowId lets a check outside compare the order.
// UseLanguage sets the one shared language, which TextOf and TextFill read at each call, while
// TextIn takes its language from the caller. Nothing here tells the screens of a change: pictures
// already composed from a text keep the old words until they are built again, as the Options row
// for the language does with OverlayRebuild.
struct TextRow {
    // Repeats the row's own position. Looking a text up never reads it, so a wrong id here does
    // not change what is shown; it only makes TextRowId disagree with the position.
    int id;
    // A row composed in the heading face must say FACE_HEADING here, or letters found in no other
    // heading row would be missing from that face.
    int face;
    // Indexed by Language, so English comes first and Japanese second. Both must be given even
    // when they are equal: a column left out would compile as a null pointer, and TextFill reads
    // through it without a check.
    const char *text[LANGUAGE_COUNT];
};

// clang-format off
static const TextRow rows[] = {
    {TX_ERROR, FACE_BODY, {"ERROR", "ERROR"}},
    {TX_WARNING, FACE_BODY, {"WARNING", "警告"}},
    // The start-up question and the device's failure keep their first words in both.
    {TX_ASK_CAPTION, FACE_BODY, {"ウインドウモード選択", "ウインドウモード選択"}},
    {TX_ASK_FULLSCREEN, FACE_BODY, {"フルスクリーンで起動しますか？\nStart in full screen?", "フルスクリーンで起動しますか？\nStart in full screen?"}},
    {TX_NO_DEVICE, FACE_BODY, {"DirectX9が初期化できません。\n未対応のパソコンと思われます。", "DirectX9が初期化できません。\n未対応のパソコンと思われます。"}},
    {TX_NO_DISPLAY, FACE_BODY, {"Cannot open a display", "ディスプレイを開けません"}},
    {TX_NO_WINDOW, FACE_BODY, {"Cannot create the window", "ウインドウを作成できません"}},
    {TX_CONTENT_FATAL, FACE_BODY, {"The game's content cannot be used: %1 missing or broken (%2):", "ゲームのデータが使えません。%1が見つからないか壊れています（%2）:"}},
    {TX_CONTENT_PARTLY, FACE_BODY, {"Some of the game's content cannot be used: %1 missing or broken (%2):", "ゲームのデータの一部が使えません。%1が見つからないか壊れています（%2）:"}},
    {TX_CONTENT_IN_FOLDER, FACE_BODY, {"the game runs from its game folder, beside XFile/, Texture/ and Sound/", "ゲームは XFile/、Texture/、Sound/ のあるフォルダーから起動します"}},
    {TX_CONTENT_IN_PAGE, FACE_BODY, {"they come with the page, in its content package quillmoor.data; reload the page, and if they are still broken, this site's copy of the game is damaged", "ページのデータ quillmoor.data に含まれています。ページを読み込み直し、それでも壊れていれば、このサイトのゲームが傷んでいます"}},
    {TX_ONE_FILE, FACE_BODY, {"%1 file is", "%1 個のファイル"}},
    {TX_FILES, FACE_BODY, {"%1 files are", "%1 個のファイル"}},
    {TX_PLAYS_ON, FACE_BODY, {"\nThe game plays on without them: a sound stays silent, a picture is not drawn, a mesh is drawn untextured, and without its letters the game shows no keys, cards or HUD.", "\nゲームはそれらなしで続きます。音は鳴らず、絵は描かれず、メッシュは模様なしで描かれ、文字がなければキーやカード、ろうそくの表示は出ません。"}},
    {TX_OUT_OF_HANDLES, FACE_BODY, {"The game ran out of file handles while reading its content: the system lets it have too few files open at once (see \"ulimit -n\"). Its files were not looked at, and may well be fine.", "データを読む途中でファイルハンドルが足りなくなりました。システムが同時に開けるファイルの数が少なすぎます（\"ulimit -n\" を参照）。ファイルは調べられておらず、壊れていないかもしれません。"}},

    {TX_STRIP_WALK, FACE_BODY, {"walk", "歩く"}},
    {TX_STRIP_JUMP, FACE_BODY, {"jump, hold to flutter", "ジャンプ、長押しで羽ばたく"}},
    {TX_STRIP_FIRE, FACE_BODY, {"breathe fire", "火を吹く"}},
    {TX_STRIP_TURN, FACE_BODY, {"turn the camera", "カメラを回す"}},
    {TX_STRIP_TILT, FACE_BODY, {"tilt it", "傾ける"}},
    {TX_STRIP_PAUSE, FACE_BODY, {"pause", "一時停止"}},
    {TX_STRIP_ALL_KEYS, FACE_BODY, {"all keys", "全キー"}},
    {TX_STRIP_QUIT, FACE_BODY, {"quit", "終了"}},
    {TX_STRIP_TITLE, FACE_BODY, {"title", "タイトル"}},
    {TX_STRIP_CONTROLLER, FACE_BODY, {"Controller:", "コントローラー:"}},
    {TX_STRIP_STICKS, FACE_BODY, {"left stick walks, right stick looks", "左スティックで歩き、右スティックで見回す"}},
    {TX_STRIP_PAD_JUMP, FACE_BODY, {"jump", "ジャンプ"}},
    {TX_STRIP_PAD_FIRE, FACE_BODY, {"fire", "火"}},
    {TX_OPTIONS_LABEL, FACE_BODY, {"Options", "オプション"}},
    {TX_STRIP_WATCH, FACE_BODY, {"watch your best run", "ベストランを見る"}},

    {TX_HELP_KEYS, FACE_HEADING, {"Keys", "キー"}},
    {TX_HELP_KEYBOARD, FACE_BODY, {"Keyboard", "キーボード"}},
    {TX_HELP_CONTROLLER, FACE_BODY, {"Controller", "コントローラー"}},
    {TX_HELP_WALK, FACE_BODY, {"walk, the way the camera looks", "歩く（カメラの向きに）"}},
    {TX_HELP_JUMP, FACE_BODY, {"jump; hold it to flutter", "ジャンプ、長押しで羽ばたく"}},
    {TX_HELP_FIRE, FACE_BODY, {"breathe fire", "火を吹く"}},
    {TX_HELP_TURN, FACE_BODY, {"turn the camera", "カメラを回す"}},
    {TX_HELP_TILT, FACE_BODY, {"tilt the camera", "カメラを傾ける"}},
    {TX_HELP_START, FACE_BODY, {"start on the title", "タイトルでスタート"}},
    {TX_HELP_PAUSE, FACE_BODY, {"pause and go on", "一時停止と再開"}},
    {TX_HELP_PAUSE_PAD, FACE_BODY, {"%1, in a stage", "ステージ中は %1"}},
    {TX_HELP_HUD, FACE_BODY, {"candles shown or hidden", "ろうそくの表示・非表示"}},
    {TX_HELP_HELP, FACE_BODY, {"these keys", "このキー一覧"}},
    {TX_HELP_EFFECTS, FACE_BODY, {"effects quieter, louder", "効果音を小さく・大きく"}},
    {TX_HELP_MUSIC, FACE_BODY, {"music quieter, louder", "音楽を小さく・大きく"}},
    {TX_HELP_MUTE, FACE_BODY, {"sound off and on", "音を消す・戻す"}},
    {TX_HELP_SCREEN, FACE_BODY, {"full screen and window", "フルスクリーンとウインドウ"}},
    {TX_HELP_OPTIONS, FACE_BODY, {"options, on the title", "タイトルでオプション"}},
    {TX_HELP_WATCH, FACE_BODY, {"your best run, on the title", "タイトルでベストランを見る"}},
    {TX_HELP_BACK, FACE_BODY, {"back to the title; there, quit", "タイトルへ戻る、タイトルでは終了"}},
    {TX_HELP_BACK_PAGE, FACE_BODY, {"back to the title", "タイトルへ戻る"}},
    {TX_HELP_OR, FACE_BODY, {"%1 or %2", "%1 か %2"}},
    {TX_HELP_STICKS_OR_DPAD, FACE_BODY, {"left stick or d-pad", "左スティックか十字キー"}},
    {TX_HELP_RIGHT_STICK, FACE_BODY, {"right stick", "右スティック"}},

    {TX_STAGE_HEADING, FACE_HEADING, {"Stage %1 · %2", "ステージ%1 · %2"}},
    {TX_STAGE_NAME_1, FACE_HEADING, {"The Hall of Candles", "燭台の広間"}},
    {TX_STAGE_NAME_2, FACE_HEADING, {"The Terraces", "段々の庭"}},
    {TX_STAGE_NAME_3, FACE_HEADING, {"The Workshop", "工房"}},
    {TX_GOAL_BOTH, FACE_BODY, {"Light both candles to open the door", "ろうそくを二本とも灯して扉を開けよう"}},
    {TX_GOAL_SECOND, FACE_BODY, {"Light the second candle to open the door", "二本目のろうそくを灯して扉を開けよう"}},
    {TX_FIRST_STAGE_HINT, FACE_BODY, {"%1 breathes fire · F1 shows every key", "%1 で火を吹く · F1 で全キー"}},
    {TX_THIRD_STAGE_HINT, FACE_BODY, {"Fire burns wood and rope", "火は木とロープを燃やす"}},
    {TX_SPLIT, FACE_BODY, {"Stage %1 %2", "ステージ%1 %2"}},

    {TX_PAUSED, FACE_HEADING, {"Paused", "一時停止"}},
    {TX_GO_ON, FACE_BODY, {"Go on", "続ける"}},
    {TX_OPTIONS, FACE_HEADING, {"Options", "オプション"}},
    {TX_KEYS, FACE_HEADING, {"Keys", "キー"}},
    {TX_BACK_TO_TITLE, FACE_BODY, {"Back to the title", "タイトルへ戻る"}},
    {TX_QUIT_GAME, FACE_BODY, {"Quit the game", "ゲームを終了"}},
    {TX_EFFECTS, FACE_BODY, {"Effects", "効果音"}},
    {TX_MUSIC, FACE_BODY, {"Music", "音楽"}},
    {TX_SOUND_OFF, FACE_BODY, {"Sound off · M turns it on", "消音中 · M で戻す"}},

    {TX_WELL_DONE, FACE_HEADING, {"Well done!", "おみごと！"}},
    {TX_ALL_THREE, FACE_BODY, {"The little dragon found its way through all three stages.", "小さなドラゴンは三つのステージを抜けた。"}},
    {TX_TIME_AND_FIRE, FACE_BODY, {"Time  %1   ·   Fire  %2", "タイム  %1   ·   火  %2"}},
    {TX_ONE_BREATH, FACE_BODY, {"%1 breath", "%1 回"}},
    {TX_BREATHS, FACE_BODY, {"%1 breaths", "%1 回"}},
    {TX_BEST_TIME, FACE_BODY, {"Best time  %1", "ベストタイム  %1"}},
    {TX_NEW_BEST, FACE_BODY, {"  —  a new best!", "  —  新記録！"}},
    {TX_PLAY_AGAIN, FACE_BODY, {"Enter plays again", "Enter でもう一度"}},
    {TX_END_STAGES, FACE_BODY, {"Stages  %1", "ステージ別  %1"}},
    {TX_END_BEST_RUN, FACE_BODY, {"Best run  %1", "ベストラン  %1"}},

    {TX_BEST_RUN, FACE_HEADING, {"Your best run", "ベストラン"}},
    {TX_WATCH_AGAIN, FACE_BODY, {"Enter plays · V watches it again", "Enter でプレイ · V でもう一度見る"}},
    {TX_FINDING_RUN, FACE_BODY, {"Finding where the run begins", "ランの始まりまで進めています"}},

    {TX_OPT_EFFECTS, FACE_BODY, {"Effects volume", "効果音の音量"}},
    {TX_OPT_MUSIC, FACE_BODY, {"Music volume", "音楽の音量"}},
    {TX_OPT_SOUND, FACE_BODY, {"Sound", "音"}},
    {TX_OPT_FULLSCREEN, FACE_BODY, {"Full screen", "フルスクリーン"}},
    {TX_OPT_HUD, FACE_BODY, {"Candles shown", "ろうそくの表示"}},
    {TX_OPT_HINTS, FACE_BODY, {"Hints", "ヒント"}},
    {TX_OPT_GHOST, FACE_BODY, {"Ghost of the best run", "ベストランのゴースト"}},
    {TX_GHOST_AFTER, FACE_BODY, {"After a finished run", "一度クリアしてから"}},
    {TX_OPT_WATCH, FACE_BODY, {"Watch your best run", "ベストランを見る"}},
    {TX_OPT_INVERT_TILT, FACE_BODY, {"Invert the tilt keys", "傾けるキーを逆に"}},
    {TX_OPT_LANGUAGE, FACE_BODY, {"Language", "言語"}},
    {TX_OPT_KEYS, FACE_BODY, {"Keys and buttons", "キーとボタン"}},
    {TX_OPT_BACK, FACE_BODY, {"Back", "戻る"}},
    {TX_ON, FACE_BODY, {"On", "オン"}},
    {TX_OFF, FACE_BODY, {"Off", "オフ"}},
    {TX_ENGLISH, FACE_BODY, {"English", "English"}},
    {TX_JAPANESE, FACE_BODY, {"日本語", "日本語"}},
    {TX_MENU_HINT, FACE_BODY, {"↑ ↓ choose · ← → Enter change · Esc back", "↑ ↓ 選ぶ · ← → Enter 変える · Esc 戻る"}},

    {TX_ACT_UP, FACE_BODY, {"Walk up", "上へ歩く"}},
    {TX_ACT_DOWN, FACE_BODY, {"Walk down", "下へ歩く"}},
    {TX_ACT_LEFT, FACE_BODY, {"Walk left", "左へ歩く"}},
    {TX_ACT_RIGHT, FACE_BODY, {"Walk right", "右へ歩く"}},
    {TX_ACT_JUMP, FACE_BODY, {"Jump", "ジャンプ"}},
    {TX_ACT_FIRE, FACE_BODY, {"Breathe fire", "火を吹く"}},
    {TX_ACT_CAMERA_LEFT, FACE_BODY, {"Camera left", "カメラを左へ"}},
    {TX_ACT_CAMERA_RIGHT, FACE_BODY, {"Camera right", "カメラを右へ"}},
    {TX_ACT_TILT_UP, FACE_BODY, {"Camera up", "カメラを上へ"}},
    {TX_ACT_TILT_DOWN, FACE_BODY, {"Camera down", "カメラを下へ"}},
    {TX_RESTORE_DEFAULTS, FACE_BODY, {"Restore defaults", "初期設定に戻す"}},
    {TX_PRESS_FOR, FACE_BODY, {"Press a key or a button for \"%1\" · Esc cancels", "「%1」のキーかボタンを押す · Esc で取り消し"}},
    {TX_KEY_RESERVED, FACE_BODY, {"%1 is the game's own: choose another", "%1 はゲーム専用です。別のものを選ぶ"}},
    {TX_KEYS_HINT, FACE_BODY, {"Enter, then the new key or button · one in use is swapped", "Enter の後に新しいキーかボタン · 使用中のものとは入れ替わる"}},
    {TX_NO_KEY, FACE_BODY, {"none", "なし"}},
    {TX_PAD_DPAD, FACE_BODY, {"D-pad %1", "十字キー%1"}},
    {TX_PAD_LEFT_STICK, FACE_BODY, {"L stick %1", "左スティック%1"}},
    {TX_PAD_RIGHT_STICK, FACE_BODY, {"R stick %1", "右スティック%1"}},
};
// clang-format on
static_assert(sizeof rows / sizeof rows[0] == TEXT_COUNT, "one row for every text");

// English until UseLanguage is first called. Only UseLanguage writes it, and only with one of the
// two languages, so it can always serve as a column.
static int language = LANGUAGE_EN;

// Takes effect from the next lookup. A pointer got from TextOf before the call still points to the
// old language's words, so texts kept or drawn into sprites have to be fetched again.
void UseLanguage(int l)
{
    // Anything but LANGUAGE_JA becomes English, so a settings value out of range, say 7 or -1,
    // cannot become an index past the columns.
    language = l == LANGUAGE_JA ? LANGUAGE_JA : LANGUAGE_EN;
}

int CurrentLanguage()
{
    return language;
}

// Looks at the first two letters only, so "ja", "ja_JP" and "ja-JP" all give Japanese. Case
// counts: "JA" gives English, as do null and an empty code.
int LanguageOfCode(const char *code)
{
    // The order of the tests matters: null is ruled out before any reading, and code[1] is read
    // only after a 'j', so an empty string is not read past its end.
    return code && code[0] == 'j' && code[1] == 'a' ? LANGUAGE_JA : LANGUAGE_EN;
}

// The pointer is to a constant in the table: it stays valid for the whole run and the caller must
// not free it.
const char *TextIn(int l, int id)
{
    // An id out of range, such as the -1 that MenuRowLabel gives for no row, yields an empty text
    // rather than null, so callers can measure or copy the result without a check.
    if (id < 0 || id >= TEXT_COUNT)
        return "";
    return rows[id].text[l == LANGUAGE_JA ? LANGUAGE_JA : LANGUAGE_EN];
}

const char *TextOf(int id)
{
    return TextIn(language, id);
}

// The face is the same for both languages. An unknown id gets the body face, to go with the empty
// text TextIn gives for it.
int TextFace(int id)
{
    return id >= 0 && id < TEXT_COUNT ? rows[id].face : FACE_BODY;
}

// Takes a position, not an id. The table is in order when TextRowId(i) == i for each i from 0 to
// TEXT_COUNT - 1; two rows exchanged would still compile, but fail this. The -1 for a position
// outside the table equals no id.
int TextRowId(int row)
{
    return row >= 0 && row < TEXT_COUNT ? rows[row].id : -1;
}

// Goes through the text once, so a "%1" inside a or b is copied as it stands and not filled again.
// A mark may come in either order, more than once or not at all; a %2 with no b given simply
// disappears. With TX_BREATHS and "3", English gives "3 breaths".
std::string TextFill(int id, const std::string &a, const std::string &b)
{
    std::string out;
    for (const char *s = TextOf(id); *s; s++) {
        // Looking one ahead is within bounds even for a '%' at the very end, where s[1] is the
        // closing zero. Such a '%', or one before another character, is copied as ordinary text.
        if (s[0] == '%' && (s[1] == '1' || s[1] == '2')) {
            out += s[1] == '1' ? a : b;
            // Steps onto the digit, and the loop's own step then passes it. Without this, "%1
            // breaths" filled with "3" would come out as "31 breaths".
            s++;
        } else {
            // Copies byte by byte, which keeps Japanese letters whole: in UTF-8 no byte of a
            // longer letter can be taken for '%'.
            out += *s;
        }
    }
    return out;
}

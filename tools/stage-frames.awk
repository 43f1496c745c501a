# stage-frames.awk -- where each stage is, from a headless trace of currentScene,
# fadeAlpha and stageNo: prints the frame three quarters into the part of each stage
# that is not fading (when its candles burn and its door rises), then the first frame
# of stage 1 and the last of stage 3 (the stages played).
function field(name,    m) {
    if (match($0, "\"" name "\":\"?[A-Za-z0-9]+")) {
        m = substr($0, RSTART, RLENGTH); sub(/.*:"?/, "", m); return m
    }
    return ""
}
field("currentScene") == "StageFrame" && field("fadeAlpha") == 0 {
    s = field("stageNo"); f = field("frame")
    if (!(s in first)) first[s] = f
    last[s] = f
}
END {
    for (s = 1; s <= 3; s++) printf "%d ", first[s] + int((last[s] - first[s]) * 3 / 4)
    print first[1], last[3]
}

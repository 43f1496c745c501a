#!/usr/bin/env python3
"""largest-content.py -- a game folder whose every file is as large as the game accepts.

    tools/largest-content.py BUILT_GAME_FOLDER OUT_FOLDER

From a built game folder (build/game): every X file keeps its own meshes and gains one
more, far outside the level, that brings the file to 65,535 vertices and 16,384
triangles; the title and three wall textures become 2048 x 2048 (2047 rows for the walls)
and every other picture 4 x 4, so that all pictures together just fit the 16 M texel
budget; the music and the jingle hold 2^23 stereo frames, every effect 2^20 frames. The
full-game demo still plays through it, so its peak memory is the figure for the largest
folder the game accepts.
"""
import os
import random
import re
import shutil
import struct
import sys
import zlib

MAX_VERTICES, MAX_TRIANGLES = 65535, 16384
PLAIN_FRAMES, POSITIONED_FRAMES = 8 << 20, 1 << 20


def png(path, w, h, seed):
    rnd = random.Random(seed)
    row_bytes = bytes(rnd.getrandbits(8) for _ in range(w * 4))
    raw = b"".join(b"\x00" + row_bytes[y % 7 * 4:] + row_bytes[:y % 7 * 4] for y in range(h))

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


def bmp(path, w, h):
    stride = (w * 3 + 3) & ~3
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + stride * h, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, stride * h, 2835, 2835, 0, 0))
        f.write(b"\x80" * stride * h)


def wav(path, frames, channels):
    data = frames * channels * 2
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + data) + b"WAVEfmt " + struct.pack(
            "<IHHIIHH", 16, 1, channels, 44100, 44100 * 2 * channels, 2 * channels, 16))
        f.write(b"data" + struct.pack("<I", data))
        block = bytes(range(256)) * 4096
        left = data
        while left:
            n = min(left, len(block))
            f.write(block[:n])
            left -= n


def counts(text):
    """Vertices and triangles of an X file's meshes (the game's files are plain text)."""
    vertices = triangles = 0
    for m in re.finditer(r"\bMesh\b[^{]*\{\s*(\d+)\s*;", text):
        nv = int(m.group(1))
        vertices += nv
        rest = text[m.end():]
        # Skip the vertices: nv triples, then the face count and the faces.
        nums = re.finditer(r"-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?", rest)
        for _ in range(3 * nv):
            next(nums)
        nf = int(next(nums).group(0))
        for _ in range(nf):
            k = int(next(nums).group(0))
            triangles += max(k - 2, 0)
            for _ in range(k):
                next(nums)
    return vertices, triangles


def padding(vertices, triangles, texture):
    """A Mesh object far outside the level with these many vertices and triangles."""
    out = ["Mesh padding {", f" {vertices};"]
    for i in range(vertices):
        out.append(f" {100000 + i % 256}.0;{i // 256 % 256}.0;{i // 65536 + 1000}.0;"
                   + ("," if i + 1 < vertices else ";"))
    out.append(f" {triangles};")
    for t in range(triangles):
        a = t % vertices
        out.append(f" 3;{a},{(a + 1) % vertices},{(a + 2) % vertices};"
                   + ("," if t + 1 < triangles else ";"))
    out.append(" MeshMaterialList { 1; 1; 0;;")
    out.append(f'  Material {{ 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;'
               f' TextureFilename {{ "{texture}"; }} }}')
    out.append(" }")
    out.append("}")
    return "\n".join(out) + "\n"


def main():
    src, out = sys.argv[1], sys.argv[2]
    shutil.rmtree(out, ignore_errors=True)
    for sub in ("XFile", "Texture", "Sound"):
        os.makedirs(os.path.join(out, sub))
    big_walls = ["Texture/stone_wall.png", "Texture/sand_wall.png", "Texture/timber_wall.png"]
    for name in sorted(os.listdir(os.path.join(src, "Texture"))):
        path = os.path.join(out, "Texture", name)
        rel = "Texture/" + name
        if rel == "Texture/title.png":
            png(path, 2048, 2048, rel)
        elif rel in big_walls:
            png(path, 2048, 2047, rel)
        elif name.endswith(".bmp"):
            bmp(path, 4, 4)
        else:
            png(path, 4, 4, rel)
    for i, name in enumerate(sorted(os.listdir(os.path.join(src, "XFile")))):
        text = open(os.path.join(src, "XFile", name)).read()
        v, t = counts(text)
        pad = padding(MAX_VERTICES - v, MAX_TRIANGLES - t, big_walls[i % 3])
        with open(os.path.join(out, "XFile", name), "w") as f:
            f.write(text + "\n" + pad)
    for name in sorted(os.listdir(os.path.join(src, "Sound"))):
        plain = name in ("TitleBGM.wav", "StageBGM.wav", "Start.wav")
        wav(os.path.join(out, "Sound", name), PLAIN_FRAMES if plain else POSITIONED_FRAMES,
            2 if plain else 1)


main()

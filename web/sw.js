// sw.js -- keeps one build of the page for offline play. The build writes in its id and
// its files, each with the SHA-256 of its bytes (and of its gzip copy, when it has one).
//
// Installing fetches every file and checks it against the build's own hash before it is
// kept, so a cache never holds a file of another build (a server half way through an
// update, a stale HTTP cache); anything wrong and nothing is kept, the next visit tries
// again. The cache is named by the build's id, and a page is served wholly from the cache
// of the worker that controls it. A new worker takes over when the page asks (the page's
// notice) or once no page of the old one is open, and then deletes the old cache.
"use strict";
const BUILD = "@QM_BUILD_ID@";
const CACHE = "quillmoor-" + BUILD;
const FILES = @QM_SW_FILES@;

const TYPES = { html: "text/html", js: "text/javascript", wasm: "application/wasm",
                data: "application/octet-stream", ogg: "audio/ogg", png: "image/png",
                webmanifest: "application/manifest+json", gz: "application/gzip" };

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), b => b.toString(16).padStart(2, "0")).join("");
}

// The file's bytes from the server, if they are this build's (as they are, or as its gzip
// copy); the browser's HTTP cache is asked first and bypassed when it holds another.
async function fetchChecked(url, hashes) {
  for (const mode of ["no-cache", "reload"]) {
    const r = await fetch(url, { cache: mode });
    if (!r.ok) throw new Error(url + ": " + r.status);
    const bytes = await r.arrayBuffer();
    if (hashes.includes(hex(await crypto.subtle.digest("SHA-256", bytes)))) return bytes;
  }
  throw new Error(url + " is not this build's");
}

async function keep(cache, file) {
  const tries = file.gz ? [[file.name + ".gz", [file.gz, file.sha]], [file.name, [file.sha]]]
                        : [[file.name, [file.sha]]];
  let last;
  for (const [url, hashes] of tries) {
    try {
      const bytes = await fetchChecked(url, hashes);
      const type = TYPES[url.split(".").pop()] || "application/octet-stream";
      await cache.put(url, new Response(bytes, { headers: { "Content-Type": type } }));
      return;
    } catch (e) {
      last = e;
    }
  }
  throw last;
}

self.addEventListener("install", event => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(FILES.map(f => keep(cache, f)));
    } catch (e) {
      await caches.delete(CACHE);
      throw e;
    }
  })());
});

self.addEventListener("message", event => {
  if (event.data === "take-over") self.skipWaiting();
});

self.addEventListener("activate", event => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("quillmoor-") && name !== CACHE) await caches.delete(name);
  })());
});

// This build's files from its cache; the page itself for any address of its folder (the
// options after "?" are the page's to read); anything else from the network.
self.addEventListener("fetch", event => {
  const request = event.request;
  if (request.method !== "GET") return;
  const scope = self.registration.scope;
  if (!request.url.startsWith(scope)) return;
  let path = request.url.slice(scope.length).replace(/[?#].*$/, "");
  if (request.mode === "navigate" && (path === "" || path === "index.html")) path = "index.html";
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(path);
    return kept || fetch(request);
  })());
});

// The page's service worker: keeps the page's own files at the first visit, so that the page
// opens and converts with no network afterwards. Each request for them goes to the network first,
// so that a newer page is taken as soon as it is there, and is answered from the files kept when
// the network fails. Nothing from elsewhere is asked for or kept.
"use strict";

const cacheName = "glt-page";
const pageFiles = ["./", "index.html", "style.css", "page.js", "names.js", "folders.js",
                   "pictures_in_view.js", "worker.js", "zip.js", "fflate.js", "converters.wasm",
                   "manifest.webmanifest", "icon.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(pageFiles))
      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

async function answer(request) {
  const cache = await caches.open(cacheName);
  try {
    const response = await fetch(request);
    if (response.ok) await cache.put(request, response.clone());
    return response;
  } catch (error) {
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener("fetch", (event) => {
  const { request } = event;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(answer(request));
});

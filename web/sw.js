// The page offline: on its first visit every file of the game is kept in the
// browser's cache. Later visits take each file from the network when there is
// one (so a new version of the game comes in) and from the cache when not.
'use strict';

const CACHE = 'droskelm';
const FILES = ['./', 'index.html', 'page.js', 'page.css', 'droskelm.js', 'droskelm.wasm', 'droskelm.data',
               'manifest.webmanifest', 'droskelm.svg'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith(
    fetch(e.request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          e.waitUntil(caches.open(CACHE).then((cache) => cache.put(e.request, copy)));
        }
        return response;
      })
      .catch(() => caches.match(e.request, { ignoreSearch: true }).then((hit) => hit || Response.error())),
  );
});

// Answers the page's navigation to /worker-go with a redirect to a file of
// this computer; everything else goes to the server.
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (event) => {
  if (new URL(event.request.url).pathname === '/worker-go') {
    event.respondWith(Response.redirect('file:///etc/passwd', 302));
  }
});

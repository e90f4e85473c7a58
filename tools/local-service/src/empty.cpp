// Keeps the library non-empty while the service grows.

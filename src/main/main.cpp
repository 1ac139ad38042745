#include "main/client.hpp"

int main() { orvela::run_client(); }

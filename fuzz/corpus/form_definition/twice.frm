begin Form F 0 0 10 10
  x = 1
  X = 2
end

begin Form F 0 0 10 10
  caption = "open
end
